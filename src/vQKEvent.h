#pragma once

class vQKEvent {
};
