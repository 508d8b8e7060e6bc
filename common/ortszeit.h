#pragma once
// Local time of a calendar time, on any thread.
#include <ctime>

std::tm ortszeit(time_t t);
