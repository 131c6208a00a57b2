/*
 * Builds the device code by asking a DeviceCodeSources pair for a name and a number and joining
 * them in FormatDeviceCode. A missing source counts as failed: an empty name or the number 0. The
 * system sources are gethostname and the first machine-id file whose trimmed text hashes to a
 * nonzero number.
 */
#include "platform/device_code.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

namespace {
constexpr size_t kMaxNameBytes = 15;

std::string ReadHostName() {
    char buf[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the buffer keeps its last byte zero, so a cut-off host name still
    // ends in a terminator.
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    return std::string(buf);
}

uint32_t ReadMachineNumber() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        std::ostringstream ss;
        ss << in.rdbuf();
        // An empty or blank file gives 0, so the next path is tried.
        uint32_t number = MachineNumberFromId(ss.str());
        if (number != 0) return number;
    }
    return 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string FormatDeviceCode(std::string_view name, uint32_t number) {
    size_t zero = name.find('\0');
    if (zero != std::string_view::npos) name = name.substr(0, zero);
    // Example: name "pc" with number 7 gives "pc_7"; a 20-byte name keeps only its first 15 bytes.
    if (name.size() > kMaxNameBytes) name = name.substr(0, kMaxNameBytes);
    std::string code(name);
    code += '_';
    code += std::to_string(number);
    return code;
}

uint32_t MachineNumberFromId(std::string_view id) {
    while (!id.empty() && IsBlank(id.front())) id.remove_prefix(1);
    while (!id.empty() && IsBlank(id.back())) id.remove_suffix(1);
    if (id.empty()) return 0;
    // The FNV-1a 32-bit offset basis and prime; the multiplication wraps modulo 2^32.
    uint32_t hash = 2166136261u;
    for (unsigned char c : id) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

DeviceCodeSources SystemDeviceCodeSources() { return {ReadHostName, ReadMachineNumber}; }

std::string GetHardwareCode(const DeviceCodeSources& sources) {
    std::string name = sources.computerName ? sources.computerName() : std::string();
    uint32_t number = sources.machineNumber ? sources.machineNumber() : 0;
    return FormatDeviceCode(name, number);
}

std::string GetHardwareCode() { return GetHardwareCode(SystemDeviceCodeSources()); }
