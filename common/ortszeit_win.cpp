#include "common/ortszeit.h"

std::tm ortszeit(time_t t)
{
    // The Windows C runtime keeps localtime's result per thread.
    return *localtime(&t);
}
