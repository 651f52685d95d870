#pragma once

class testApp {
};
