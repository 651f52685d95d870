#pragma once

class vQKMoreThanOneAnimationSprite {
};
