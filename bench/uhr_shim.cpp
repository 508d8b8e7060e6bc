// Preloaded with libfaketime by bench/program.py. libfaketime slows the
// clocks the program reads and the timeouts of its sleeps and polls, but not
// the deadline of pthread_cond_clockwait, which std::condition_variable's
// wait_for and wait_until use: a thread waiting that way would wait the
// slowed time over in real time, or hang. The deadline, given in the slowed
// clock, is turned here into one in the real clock.
#include <dlfcn.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// The speed of the slowed clock, from libfaketime's own setting ("+0 x0.05").
double tempo()
{
    static const double t = [] {
        const char* f = std::getenv("FAKETIME");
        const char* x = f ? std::strchr(f, 'x') : nullptr;
        const double v = x ? std::atof(x + 1) : 1.0;
        return v > 0 ? v : 1.0;
    }();
    return t;
}

double sekunden(const timespec& t)
{
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

extern "C" int pthread_cond_clockwait(pthread_cond_t* cond, pthread_mutex_t* mutex, clockid_t clock,
                                      const timespec* abstime)
{
    using Echt = int (*)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*);
    static const Echt echt = reinterpret_cast<Echt>(dlsym(RTLD_NEXT, "pthread_cond_clockwait"));
    timespec langsam{};
    clock_gettime(clock, &langsam); // libfaketime's
    timespec jetzt{};
    syscall(SYS_clock_gettime, clock, &jetzt); // the kernel's
    double rest = (sekunden(*abstime) - sekunden(langsam)) / tempo();
    if (rest < 0)
        rest = 0;
    const double bis = sekunden(jetzt) + rest;
    timespec frist{};
    frist.tv_sec = time_t(bis);
    frist.tv_nsec = long((bis - double(frist.tv_sec)) * 1e9);
    return echt(cond, mutex, clock, &frist);
}
