// The tool's own start-up, as its executable runs it (the application library
// loaded at run time, see app/main.cpp), until the login window has shown its
// first frame; then it prints when that was and ends at once (or, asked for
// the idle memory, once the window has stood idle). With the argument
// "--to-user-window" it logs in once the login window is up and ends at the
// first frame of the window the login opens. Run by bench_startup, which
// compares it with startup_bare.
//
// What reports the frame lives in a library of its own (startup_report), as
// this program must not link Qt: the tool's executable does not either.
#include "../common/Figures.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

using RunFunction = int (*)(int, char**, void (*)(void*), void*);
using ReportFunction = void (*)(void*);

} // namespace

int main(int argc, char** argv)
{
    long long mainEntered = kbbench::monotonicNs();
    void* library = dlopen(KB_APPLICATION_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    void* report = library ? dlopen(KB_REPORT_LIBRARY, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!library || !report) {
        std::fprintf(stderr, "[startup_login] %s\n", dlerror());
        return 1;
    }
    const auto run = reinterpret_cast<RunFunction>(dlsym(library, "kaldorbench_run"));
    const bool toUserWindow = argc > 1 && std::strcmp(argv[1], "--to-user-window") == 0;
    const auto reportFirstFrame = reinterpret_cast<ReportFunction>(
        dlsym(report, toUserWindow ? "kb_report_user_window" : "kb_report_first_frame"));
    if (!run || !reportFirstFrame) {
        std::fprintf(stderr, "[startup_login] %s\n", dlerror());
        return 1;
    }
    return run(argc, argv, reportFirstFrame, &mainEntered);
}
