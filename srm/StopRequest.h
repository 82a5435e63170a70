#pragma once

namespace srm {

// A request to stop, made by a signal and honoured between two pieces of work: stopped wherever
// the signal lands, the tool would leave a file renamed but not removed, or with its immutable
// mark cleared. Process-wide, as signals are.
class StopRequest
{
public:
    // Termination, hang-up, interrupt and a closed pipe ask to stop. With parentDeath, so does the
    // end of the process that started the tool, learnt at once rather than at its next read: the
    // erasure worker would otherwise leave a tool behind that erases what it was last given.
    // False when the signals cannot be taken.
    static bool install(bool parentDeath);
    static bool requested();
    static void request();
    // Readable once a stop was requested, for a wait on input to wake at once; -1 before install().
    static int wakeDescriptor();
};

} // namespace srm
