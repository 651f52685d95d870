#pragma once

class vQKMenuItem {
};
