// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT
// Start-up of the program against a bare dialog built with the same Qt, the
// two taking turns on one X server: the time from launch to the first mapped
// window, the peak memory by then (VmHWM) and the shared libraries mapped.
// Prints each side's medians and ranges and the ratios with their goals.
//
// Usage: startupbench PAIRS TIME_GOAL MEMORY_GOAL PROGRAM BARE_DIALOG
// Exit code 1 when a ratio passes 1.25 times its goal, past what a busy
// machine's noise reaches; the goals themselves are only reported.

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Run
{
    double ms = 0;
    long kib = 0;
    long libraries = 0;
};

long peakKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

long mappedLibraries(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            files.insert(line.substr(slash));
    }
    return long(files.size());
}

// Launches PROGRAM and waits for the first window mapped on the screen.
bool measure(xcb_connection_t *x, const char *program, Run &run)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }
    if (pid < 0)
        return false;

    bool mapped = false;
    const auto deadline = start + std::chrono::seconds(30);
    while (!mapped && std::chrono::steady_clock::now() < deadline) {
        xcb_generic_event_t *event = xcb_poll_for_event(x);
        if (!event) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        free(event);
    }
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                 .count();
    // Let the first paint finish: it belongs to the peak.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.kib = peakKib(pid);
    run.libraries = mappedLibraries(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // Drain the unmap and destroy events of this run.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    while (xcb_generic_event_t *event = xcb_poll_for_event(x))
        free(event);
    return mapped && run.kib > 0;
}

template<typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template<typename T> std::string summary(const std::vector<T> &values, const char *unit)
{
    std::ostringstream out;
    out.precision(1);
    out << std::fixed << median(values) << ' ' << unit << " ("
        << *std::min_element(values.begin(), values.end()) << "–"
        << *std::max_element(values.begin(), values.end()) << ')';
    return out.str();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: startupbench PAIRS TIME_GOAL MEMORY_GOAL PROGRAM BARE_DIALOG\n");
        return 2;
    }
    const int pairs = std::atoi(argv[1]);
    const double timeGoal = std::atof(argv[2]);
    const double memoryGoal = std::atof(argv[3]);

    int screenNumber = 0;
    xcb_connection_t *x = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "startupbench: no X display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    std::vector<double> ms[2];
    std::vector<long> kib[2], libraries[2];
    for (int i = 0; i < pairs * 2; ++i) {
        const int side = i % 2 == 0 ? 1 : 0; // the bare dialog first, then in turns
        Run run;
        if (!measure(x, argv[4 + side], run)) {
            std::fprintf(stderr, "startupbench: %s showed no window\n", argv[4 + side]);
            return 1;
        }
        ms[side].push_back(run.ms);
        kib[side].push_back(run.kib);
        libraries[side].push_back(run.libraries);
    }
    xcb_disconnect(x);

    const double timeRatio = median(ms[0]) / median(ms[1]);
    const double memoryRatio = double(median(kib[0])) / double(median(kib[1]));
    const char *names[2] = {"program", "bare dialog"};
    for (int side = 0; side < 2; ++side)
        std::printf("%-12s start to window %s, peak memory %s, libraries %ld\n", names[side],
                    summary(ms[side], "ms").c_str(), summary(kib[side], "KiB").c_str(),
                    median(libraries[side]));
    std::printf(
        "start-up ratio %.3f (goal %.2f: %s), memory ratio %.3f (goal %.2f: %s), %d pairs\n",
        timeRatio, timeGoal, timeRatio <= timeGoal ? "met" : "missed here", memoryRatio, memoryGoal,
        memoryRatio <= memoryGoal ? "met" : "missed here", pairs);
    if (timeRatio > 1.25 * timeGoal || memoryRatio > 1.25 * memoryGoal) {
        std::printf("FAIL: past 1.25 times a goal\n");
        return 1;
    }
    return 0;
}
