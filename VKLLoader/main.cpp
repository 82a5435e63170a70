/*
 * Launcher entry point: it answers --help/-h and --version itself and rejects any other argument
 * with status 2, all before any Qt object is made. With no argument it keeps a QCoreApplication
 * alive only while RunScript::Launch runs on the main bundle's path. It then calls
 * LaunchNotice::showPending and returns Launch's status.
 */
#include "LaunchNotice.h"
#include "RunScript.h"

#include "base/Version.h"
#include "platform/Bundle.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

void printUsage(std::FILE *to)
{
    std::fprintf(to,
                 "Usage: %s [--help | --version]\n"
                 "Erases files and folders so that their contents cannot be recovered.\n"
                 "Started without an argument, it asks for the administrator password (through polkit)\n"
                 "and opens the %s window; a later start brings that window forward.\n"
                 "\n"
                 "  --help     show this text and exit\n"
                 "  --version  show the version and exit\n",
                 NULLWELL_LAUNCHER_NAME, NULLWELL_PRODUCT);
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered before anything else: asking for help must not ask for a password.
    if (argc > 1) {
        // This only matches a single argument, so "--help extra" falls through to the
        // unknown-argument branch.
        if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
            printUsage(stdout);
            return 0;
        }
        if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
            std::printf("%s %s\n", NULLWELL_LAUNCHER_NAME, base::kVersion);
            return 0;
        }
        // Nothing else is taken: a mistyped option starts nothing as administrator.
        std::fprintf(stderr, "%s: unknown argument: %s\n", NULLWELL_LAUNCHER_NAME, argv[1]);
        printUsage(stderr);
        return 2;
    }

    int status = 0;
    {
        // The inner block destroys the application before showPending runs, so no QCoreApplication
        // is alive during that call.
        QCoreApplication app(argc, argv);
        status = RunScript::Launch(Bundle::mainBundle().bundlePath());
    }
    LaunchNotice::showPending(argc, argv);
    return status;
}
