#pragma once

class vQKMap {
};
