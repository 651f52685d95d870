#pragma once

class vQKNPC {
};
