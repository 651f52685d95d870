#pragma once

class vQKSprite {
};
