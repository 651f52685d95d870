#pragma once

class vQKPlayableChar {
};
