#pragma once

class vQKMainMenu {
};
