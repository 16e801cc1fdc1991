/*
 * Counts the units the link reports during a planned long work and turns them into a per cent told
 * through onProgress, but only when this work installed the traffic callback.
 */
#include "device/LongWork.h"

#include <algorithm>

LongWork::LongWork(Communication &communication, const QString &name, QList<Step> steps)
    : m_communication(communication), m_name(name), m_steps(std::move(steps)), m_hold(communication.hold(name))
{
    // A work whose hold failed, or one nested in a work that already set onTraffic, leaves the
    // callback alone, so only the outermost work counts.
    if (!m_hold || m_communication.onTraffic)
        return;
    m_measuring = true;
    m_communication.onTraffic = [this](qint64 units) { count(units); };
}

LongWork::~LongWork()
{
    // Only the work that set the callback clears it, so an inner work's end leaves the outer one
    // still counting.
    if (m_measuring)
        m_communication.onTraffic = nullptr;
    m_hold.reset();
}

PedalResult LongWork::refusal() const
{
    return m_communication.busy(m_name);
}

void LongWork::begin(int step)
{
    if (step < 0 || step >= m_steps.size())
        return;
    m_step = step;
    m_inStep = 0;
    report();
}

void LongWork::count(qint64 units)
{
    if (m_step < 0)
        return;
    m_inStep += units;
    report();
}

void LongWork::report()
{
    if (!m_measuring || m_step < 0)
        return;
    qint64 total = 0;
    qint64 done = 0;
    for (int s = 0; s < m_steps.size(); ++s) {
        total += m_steps.at(s).units;
        if (s < m_step)
            done += m_steps.at(s).units;
    }
    // A step that moves more than planned (a retried byte, a longer reply)
    // never counts past its end.
    done += std::min(m_inStep, m_steps.at(m_step).units);
    // Example: steps of 100 and 300 units, in step 1 with 150 moved, give done 100 + 150 = 250 of
    // 400, so 62 per cent; a plan of zero units reports 100.
    const int percent = total > 0 ? int(done * 100 / total) : 100;
    if (m_step == m_toldStep && percent == m_toldPercent)
        return;
    m_toldStep = m_step;
    m_toldPercent = percent;
    if (m_communication.onProgress)
        m_communication.onProgress(WorkProgress{m_name, m_steps.at(m_step).what, percent});
}
