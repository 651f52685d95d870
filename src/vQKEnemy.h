#pragma once

class vQKEnemy {
};
