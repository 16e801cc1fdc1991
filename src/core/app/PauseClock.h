#pragma once

#include <cstdint>

// The clock behind every pause and wait: the editor's real one, and a manual
// one in tests so that waits and deadlines run without real time passing.
//
// It also counts the event waits running now, one inside another: a handler
// that runs at a greater depth than the code that started a piece of work
// runs nested inside one of that work's waits, and is not part of it.
class PauseClock {
public:
    virtual ~PauseClock() = default;

    // Monotonic milliseconds.
    virtual std::int64_t elapsedMs() = 0;
    // A fixed pause that holds the interface still.
    virtual void sleep(int ms) = 0;
    // Lets the interface handle its events, waiting up to ms for them without
    // using the processor. Handlers may run nested inside this call.
    void processEvents(int ms)
    {
        ++m_waitDepth;
        waitForEvents(ms);
        --m_waitDepth;
    }
    // How many processEvents calls are running now.
    int waitDepth() const { return m_waitDepth; }

protected:
    virtual void waitForEvents(int ms) = 0;

private:
    int m_waitDepth = 0;
};
