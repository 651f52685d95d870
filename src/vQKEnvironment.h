#pragma once

class vQKEnvironment {
};
