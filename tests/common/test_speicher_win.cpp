// The memory bound under a job object's limits, as a service or a sandbox
// sets them: a process in such a job gets no more than the limit leaves.
#include "common/datei.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>

namespace {

constexpr uint64_t MB = uint64_t(1) << 20;

uint64_t privat_genutzt()
{
    PROCESS_MEMORY_COUNTERS_EX p{};
    p.cb = sizeof p;
    K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&p), sizeof p);
    return p.PrivateUsage;
}

TEST(SpeicherVerfuegbar, JobObjectLimits)
{
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    ASSERT_NE(job, nullptr);
    if (!AssignProcessToJobObject(job, GetCurrentProcess())) {
        CloseHandle(job);
        GTEST_SKIP() << "this process cannot be put into a job object (error " << GetLastError() << ")";
    }
    struct Fall {
        const char* was;
        DWORD grenze;
        uint64_t frei;
    } const faelle[] = {
        {"the process's limit", JOB_OBJECT_LIMIT_PROCESS_MEMORY, 64 * MB},
        {"the job's limit", JOB_OBJECT_LIMIT_JOB_MEMORY, 48 * MB},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
        info.BasicLimitInformation.LimitFlags = f.grenze;
        info.ProcessMemoryLimit = info.JobMemoryLimit = SIZE_T(privat_genutzt() + f.frei);
        ASSERT_TRUE(SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info));
        // wine 8 takes the limits but keeps none of them.
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION gesetzt{};
        QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &gesetzt, sizeof gesetzt, nullptr);
        if (!(gesetzt.BasicLimitInformation.LimitFlags & f.grenze)) {
            CloseHandle(job);
            GTEST_SKIP() << "this system keeps no memory limit of a job object";
        }
        const uint64_t frei = speicher_verfuegbar();
        // What the process took meanwhile counts against the limit.
        EXPECT_LE(frei, f.frei);
        EXPECT_GE(frei + 16 * MB, f.frei);
    }
    // The rest of the tests run without a limit.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION keine{};
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &keine, sizeof keine);
    CloseHandle(job);
}

} // namespace
