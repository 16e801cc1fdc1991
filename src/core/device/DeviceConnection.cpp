/*
 * Lists the attached devices through the transport, settles which one Connect opens, opens it with
 * the serial settings and, in firmware upgrade mode, runs the bootloader handshake. listDevices
 * reads the count, then each serial and description, from the transport's shared fields.
 * keepListing stores the result in m_listed and sets device_serial_number; choosePedal may then
 * fill it by asking the user, and ConnectToDevice opens it. openPedal is a separate path that
 * lists afresh without touching m_listed and picks the serial itself. The transport's device_gone
 * is checked after steps that call the device, so a pedal unplugged mid-way ends the operation
 * after its one failure box.
 */
#include "device/DeviceConnection.h"

#include "app/LogSink.h"
#include "app/UserPrompts.h"
#include "device/Communication.h"
#include "device/D2XXUnit.h"
#include "device/HexText.h"
#include "firmware/BootloaderProtocol.h"
#include "prefs/ChosenPedal.h"

#include <algorithm>

DeviceConnection::DeviceConnection(D2XXUnit &transport, Communication &communication,
                                   LogSink &log, UserPrompts &prompts)
    : m_transport(transport), m_communication(communication), m_log(log), m_prompts(prompts)
{
}

QString DeviceConnection::displayName(const QString &description)
{
    // Only an exact match of the factory description is renamed; any other description, an empty
    // one included, is shown as read.
    return description == QLatin1String(FactoryDescription) ? QString::fromLatin1(ProductName)
                                                            : description;
}

void DeviceConnection::SetSerialDefaults()
{
    // These only set the transport's fields; the driver receives them when ConnectToDevice applies
    // them after an open.
    m_transport.baud_rate = 115200;
    m_transport.word_length = 8;
    m_transport.stop_bits = 0;
    m_transport.parity = 0;
}

PedalResultOf<QList<DeviceConnection::ListedDevice>> DeviceConnection::listDevices()
{
    const auto failed = [this] {
        return PedalResult::failed(QStringLiteral("The attached devices could not be listed: ")
                                   + m_transport.last_failure);
    };
    // Zero is success; any other status ends the listing with the failure text ReportFTError
    // stored in last_failure.
    if (m_transport.GetFTDeviceCount() != 0)
        return failed();
    QList<ListedDevice> devices;
    for (std::uint32_t i = 0; i < m_transport.device_count; ++i) {
        ListedDevice device;
        if (m_transport.GetFTDeviceSerialNo(i) != 0)
            return failed();
        // FT_Device_String is overwritten by the next listing call, so each string is copied out
        // before the description is read.
        device.serialNumber = QString::fromLocal8Bit(m_transport.FT_Device_String);
        if (m_transport.GetFTDeviceDescription(i) != 0)
            return failed();
        device.description = QString::fromLocal8Bit(m_transport.FT_Device_String);
        devices.append(device);
    }
    return devices;
}

const DeviceConnection::ListedDevice *DeviceConnection::keepListing(const QList<ListedDevice> &devices,
                                                                   const QString &remembered)
{
    m_listed = devices;
    // Cleared first so a choice from an earlier listing never survives a new one unless this
    // listing names it again.
    device_serial_number.clear();
    const ListedDevice *named = nullptr;
    // One device is taken regardless of `remembered`; with several, only an exact serial match
    // counts. A listing [X, Y] with remembered "Y" names Y; with "Z" it names nothing, and
    // device_serial_number stays empty.
    if (m_listed.size() == 1) {
        // The pointer refers into m_listed, so it is valid only until the next keepListing
        // replaces the list.
        named = &m_listed.first();
    } else if (!remembered.isEmpty()) {
        const auto it = std::find_if(m_listed.cbegin(), m_listed.cend(),
                                     [&](const ListedDevice &d) { return d.serialNumber == remembered; });
        if (it != m_listed.cend())
            named = &*it;
    }
    if (named)
        device_serial_number = named->serialNumber;
    return named;
}

QStringList DeviceConnection::listedSerialNumbers() const
{
    QStringList serials;
    for (const ListedDevice &device : m_listed)
        serials << device.serialNumber;
    return serials;
}

QString DeviceConnection::choiceText(const ListedDevice &device)
{
    return device.serialNumber + QStringLiteral(" \u2014 ") + displayName(device.description);
}

namespace {

QString devicesFound(qsizetype count)
{
    return QStringLiteral("%1 devices found").arg(count);
}

}  // namespace

DeviceConnection::Listing DeviceConnection::ListDevicesAtStartup(const QString &remembered)
{
    Listing listing;
    const auto devices = listDevices();
    // A failed listing counts as no devices, so m_listed and device_serial_number are both
    // emptied.
    const ListedDevice *named = keepListing(devices ? *devices : QList<ListedDevice>(), remembered);
    listing.serialNumbers = listedSerialNumbers();
    // One device gives its name; several give the remembered one's name or a count such as "3
    // devices found"; none leaves the name empty.
    if (named)
        listing.deviceName = displayName(named->description);
    else if (m_listed.size() > 1)
        listing.deviceName = devicesFound(m_listed.size());
    return listing;
}

QStringList DeviceConnection::ScanForDevices(const LabelSink &showDeviceName, const QString &remembered)
{
    // The label is reset first, then replaced by "No device found", the single device's
    // description, or the summary below.
    showDeviceName(QStringLiteral("Device Name"));
    const auto listed = listDevices();
    // Nothing reliable was counted when the driver failed.
    const QList<ListedDevice> devices = listed ? *listed : QList<ListedDevice>();
    const ListedDevice *named = keepListing(devices, remembered);
    m_log.PrintToConsole(QStringLiteral("FT device count: ") + QString::number(devices.size()));
    // Covers both a failed listing and no device attached.
    if (devices.isEmpty()) {
        m_prompts.showMessage(QStringLiteral("No device found"));
        showDeviceName(QStringLiteral("No device found"));
        return {};
    }
    for (const ListedDevice &device : devices) {
        m_log.PrintToConsole(QStringLiteral("FT_Device_String: ") + device.serialNumber);
        // Each device overwrites the label, so with one device its description is what remains.
        showDeviceName(device.description);
        m_prompts.showMessage(device.description + QStringLiteral(" found, click Connect"));
    }
    if (devices.size() > 1)
        showDeviceName(named ? named->description : devicesFound(devices.size()));
    return listedSerialNumbers();
}

PedalResult DeviceConnection::choosePedal(const ChosenPedal &memory, const LabelSink &showDeviceName)
{
    // With none or one there is nothing to ask; keepListing has already set the single serial.
    if (m_listed.size() <= 1)
        return PedalResult::done();
    // Chosen already: remembered when the devices were listed, or picked
    // at an earlier Connect of this run.
    if (!device_serial_number.isEmpty() && listedSerialNumbers().contains(device_serial_number))
        return PedalResult::done();

    QStringList choices;
    for (const ListedDevice &device : std::as_const(m_listed))
        choices << choiceText(device);
    const int picked = m_prompts.chooseOne(QString::fromUtf8(ChooseQuestion), choices);
    // Any index outside the list, negative ones included, counts as no choice;
    // device_serial_number is cleared so Connect opens nothing.
    if (picked < 0 || picked >= m_listed.size()) {
        device_serial_number.clear();
        m_log.PrintToConsole(QString::fromUtf8(NoneChosen));
        return PedalResult::declined(QString::fromUtf8(NoneChosen));
    }
    const ListedDevice &device = m_listed.at(picked);
    device_serial_number = device.serialNumber;
    showDeviceName(displayName(device.description));
    QString error;
    // A failed save is only logged; the choice still holds for this run.
    if (!memory.write(device.serialNumber, &error))
        m_log.PrintToConsole(error + QStringLiteral(": the editor will ask again at its next start"));
    return PedalResult::done();
}

PedalResult DeviceConnection::openPedal(const QString &wanted)
{
    // Lists afresh rather than using m_listed, which stays as the last start-up or Scan listing
    // left it.
    const auto devices = listDevices();
    if (!devices)
        return devices.result();
    QStringList serials;
    for (const ListedDevice &device : *devices)
        serials << device.serialNumber;
    if (serials.isEmpty()) {
        m_prompts.showMessage(QStringLiteral("No device found"));
        return PedalResult::failed(QStringLiteral("No device found"));
    }
    // No name and serials A, B, C give "3 devices are attached (A, B, C); choose one with
    // --serial". A named serial is not checked against the list; the open decides.
    if (wanted.isEmpty() && serials.size() > 1) {
        const QString why = QStringLiteral("%1 devices are attached (%2); choose one with --serial")
                                .arg(serials.size())
                                .arg(serials.join(QStringLiteral(", ")));
        m_prompts.showMessage(why);
        return PedalResult::refused(why);
    }
    // One device and no name takes that device.
    device_serial_number = wanted.isEmpty() ? serials.first() : wanted;
    SetSerialDefaults();
    // The label callback discards its text; the handshake still runs when firmware_upgrade_mode is
    // set.
    if (const ConnectResult connected = ConnectToDevice([](const QString &) {}); !connected.opened)
        return PedalResult::failed(connected.failure);
    // A pedal unplugged while it was set up has said so.
    if (m_transport.device_gone)
        return PedalResult::failed(QStringLiteral("The pedal went while it was set up: ")
                                   + m_transport.last_failure);
    return PedalResult::done();
}

DeviceConnection::ConnectResult DeviceConnection::ConnectToDevice(const LabelSink &appendToLabel)
{
    ConnectResult result;
    m_log.PrintToConsole(QStringLiteral("serial number: ") + device_serial_number);
    result.opened = m_transport.Open_USB_Device_By_Serial_Number(device_serial_number) == 0;
    // Stays true once set, so a failed open after a good one still reports the device open until
    // Disconnect.
    m_open = m_open || result.opened;
    if (!result.opened)
        result.failure = m_transport.lastFailureInWords();
    if (result.opened) {
        appendToLabel(QStringLiteral(" connected"));
        // Each setting call reports its own failure, but only a gone device stops Connect; any
        // other failure is shown and Connect continues.
        m_transport.ApplyFTBaudRate();
        m_transport.ApplyFTDataCharacteristics();
        // A pedal unplugged now has said so once (the call after the failing
        // one was not made): Connect ends here.
        if (m_transport.device_gone)
            return result;
        m_log.PrintToConsole(QStringLiteral("FT_HANDLE: 0x") + hexDigits(quint64(m_transport.device_handle), 8));
        m_log.AppendConsoleLine(QStringLiteral("baud rate = ") + QString::number(m_transport.baud_rate));
    }

    // Whether or not the open succeeded: a failed open shows its write and
    // wait failures too, and ends in "Connection to bootloader failed".
    if (m_communication.firmware_upgrade_mode) {
        const auto exchange = m_communication.beginExchange(QStringLiteral("bootloader handshake"));
        // When beginExchange yields nothing, the handshake is skipped with no message.
        if (!exchange)
            return result;
        QString answer;
        bool synchronised = false;
        if (result.opened) {
            // Bytes from before (a pedal that was talking) are dropped, and
            // the bootloader is found wherever an earlier run left it.
            if (!m_communication.discardStrayBytes() && m_transport.device_gone)
                return result;
            BootloaderProtocol protocol(m_transport, m_log, m_communication.clock(),
                                        BootloaderProtocol::Transfer::Paced);
            synchronised = protocol.synchronise();
            if (m_transport.device_gone)
                return result;
            if (!synchronised)
                m_log.PrintToConsole(QStringLiteral("Synchronisation failed: ") + protocol.failure());
            // The answer is logged whether or not synchronisation succeeded.
            answer = protocol.syncAnswer();
        } else {
            // Nothing is open: the synchronisation byte and the wait for its
            // answer fail, each with the transport's message.
            m_transport.output_buffer[0] = BootloaderProtocol::Sync;
            m_transport.WriteFTDevice(1);
            answer = m_communication.receive_reply_text(Communication::HandshakeTimeoutMs);
        }
        m_log.AppendConsoleLine(QStringLiteral("received Byte: ") + answer);
        // Only a successful synchronise sets handshakeAcknowledged, so the branch without an open
        // device always ends in the failure message.
        if (synchronised) {
            m_prompts.showMessage(
                QStringLiteral("Connection to bootloader succeeded, ready for firmware upgrade"));
            result.handshakeAcknowledged = true;
        } else {
            m_prompts.showMessage(QStringLiteral("Connection to bootloader failed"));
        }
    }
    return result;
}

bool DeviceConnection::deviceGone() const
{
    return m_transport.device_gone;
}

bool DeviceConnection::Disconnect()
{
    // Cleared before the close, so deviceOpen reads false even when the close fails.
    m_open = false;
    return m_transport.CloseFTDevice() == 0;
}
