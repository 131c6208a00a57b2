#pragma once
// The device code that identifies this computer to the service: a computer name of at most 15 bytes,
// "_", and an unsigned 32-bit number that stays the same for the installation.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct DeviceCodeSources {
    // The computer's name; empty when it cannot be read.
    std::function<std::string()> computerName;
    // The machine's stable number; 0 when it cannot be read.
    std::function<uint32_t()> machineNumber;
};

// Name cut at its first zero byte and to 15 bytes, "_", the number in unsigned decimal.
std::string FormatDeviceCode(std::string_view name, uint32_t number);

// A stable number made from the text of a machine id (FNV-1a over the id without surrounding blanks);
// 0 for an empty id.
uint32_t MachineNumberFromId(std::string_view machineId);

// The host name and the number of /etc/machine-id (else /var/lib/dbus/machine-id).
DeviceCodeSources SystemDeviceCodeSources();

// The device code from the given sources; a missing source counts as a failed one.
std::string GetHardwareCode(const DeviceCodeSources& sources);
// The device code of this computer.
std::string GetHardwareCode();
