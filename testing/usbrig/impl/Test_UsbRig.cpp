/*
 * Builds a umockdev testbed with a root hub and one hub below it, and hangs each receiver under
 * that hub. Plugging in takes a device record, which creates the files that libusb looks for, and
 * then a node object that answers the ioctl calls on the device file. The environment variables
 * that lead other programs there are held for as long as the rig lives.
 */
#include "Test_UsbRig.h"

#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <map>
#include <sstream>
#include <stdexcept>

#include "Test_Expect.h"
#include "Test_Home.h"
#include "Test_UsbNode.h"

namespace test {
namespace {

constexpr char cRootHub[] = "/devices/usb1";
constexpr char cHub[] = "/devices/usb1/1-2";
// Must match the number of hubs that the constructor adds, or the receivers' port numbers shift.
constexpr int cHubCount = 2;
constexpr platform::UsbIdentity_t cHubIdentity{0x1209, 1, 1};

// Not even root may open it for writing.
constexpr char cForbiddenFile[] = "/proc/sys/kernel/ostype";

// Programs that start while it lives have their view of /sys and /dev redirected.
struct Preload_t {
    ScopedEnv_t library{"LD_PRELOAD", "libumockdev-preload.so.0"};
    // AddressSanitizer stops a program whose first library is not its own runtime, and the
    // preloaded one comes before it.
    ScopedEnv_t sanitizer{"ASAN_OPTIONS", "verify_asan_link_order=0"};
};

// The device's own, then one configuration with one interface.
Bytes_t Descriptors(platform::UsbIdentity_t identity, std::vector<platform::UsbEndpoint_t> const& endpoints) {
    // Nine bytes, with the number of endpoints in the fifth. Each endpoint then adds seven.
    Bytes_t interface = Hex("09 04 00 00") + LittleEndian(endpoints.size(), 1) + Hex("ff ff ff 00");
    for (auto const& [address, type, maxPacketSize] : endpoints) {
        interface = interface + Bytes_t{7, 5, address, static_cast<std::uint8_t>(type)} +
                    LittleEndian(maxPacketSize, 2) + Hex("01");
    }
    // The configuration's total length counts its own 9 bytes too: two endpoints give 9 + 9 + 2 *
    // 7 = 32.
    return Hex("12 01 10 01 ff ff ff 40") + LittleEndian(identity.vendor, 2) + LittleEndian(identity.product, 2) +
           LittleEndian(identity.release, 2) + Hex("00 00 00 01") +  //
           Hex("09 02") + LittleEndian(9 + interface.size(), 2) + Hex("01 01 00 c0 00") + interface;
}

std::string Digits(Bytes_t const& bytes) {
    std::ostringstream digits;
    // As an int, the byte is printed as a number and not as a character. The width holds for one
    // output only, so it is set anew each time: 9 and 255 give "09FF".
    for (int const byte : bytes) digits << std::hex << std::uppercase << std::setfill('0') << std::setw(2) << byte;
    return digits.str();
}

void Check(bool hasSucceeded) {
    if (!hasSucceeded) throw std::runtime_error("umockdev refused a device");
}

}  // namespace

struct UsbRig_t::Impl_t {
    struct Socket_t {
        std::string sysPath;
        std::unique_ptr<UsbNode_t> node;
    };

    // Gives the path of its node.
    std::string AddDevice(std::string const& sysPath, Bytes_t const& descriptors) {
        std::string const number = std::to_string(++deviceCount);
        // Three digits, as in the names under /dev/bus/usb, so a rig has room for 999 devices.
        std::string const padded = std::string(3 - number.size(), '0') + number;
        std::string const node = "bus/usb/001/" + padded;
        // In umockdev's record format P is the sysfs path, N the device file with its contents, E
        // a udev property, A a text attribute and H a binary one in hex.
        std::ostringstream record;
        record << "P: " << sysPath << "\nN: " << node << '=' << Digits(descriptors) << "\nE: DEVNAME=/dev/" << node
               << "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: BUSNUM=001\nE: DEVNUM=" << padded
               << "\nA: busnum=1\\n\nA: devnum=" << number << "\\n\nA: speed=12\\n\nA: bConfigurationValue=1\\n"
               << "\nH: descriptors=" << Digits(descriptors) << '\n';
        Check(umockdev_testbed_add_from_string(testbed.get(), record.str().c_str(), nullptr));
        return "/dev/" + node;
    }

    Preload_t preload;
    // Declared before the testbed and so destroyed after it: the testbed's thread may call a node
    // until it ends.
    std::map<Receiver_t const*, Socket_t> sockets;
    GObject_t<UMockdevTestbed> testbed{umockdev_testbed_new()};  // It goes first, and its thread with it.
    int deviceCount = 0;
};

UsbRig_t::UsbRig_t() : mImpl(std::make_unique<Impl_t>()) {
    for (char const* hub : {cRootHub, cHub}) mImpl->AddDevice(hub, Descriptors(cHubIdentity, {}));
}

UsbRig_t::~UsbRig_t() = default;

std::string UsbRig_t::Plug(Receiver_t& receiver) {
    // The hubs have brought the count to 2, so the first receiver gets 2 - 2 + 1 = 1. The count
    // never goes down, so a receiver that is plugged in again gets a new path.
    std::string const name = "1-2." + std::to_string(mImpl->deviceCount - cHubCount + 1);
    auto& [sysPath, node] = mImpl->sockets[&receiver];
    sysPath = std::string(cHub) + '/' + name;
    node = std::make_unique<UsbNode_t>(receiver);

    std::string const nodePath = mImpl->AddDevice(sysPath, Descriptors(receiver.identity, receiver.endpoints));
    // The device file must exist by now.
    Check(umockdev_testbed_attach_ioctl(mImpl->testbed.get(), nodePath.c_str(), node->Handler(), nullptr));
    if (!receiver.isPermitted) {
        // The testbed sets UMOCKDEV_DIR to the root of its file tree. The link makes opening for
        // writing fail there, whoever runs the test.
        std::filesystem::path const file = std::getenv("UMOCKDEV_DIR") + nodePath;
        std::filesystem::remove(file);
        std::filesystem::create_symlink(cForbiddenFile, file);
    }
    return "usb:" + name;
}

void UsbRig_t::Unplug(Receiver_t& receiver) {
    // Throws std::out_of_range for a receiver that was never plugged in. The entry stays in the
    // map, as a program may still have the node open.
    auto const& [sysPath, node] = mImpl->sockets.at(&receiver);
    std::string const path = "/sys" + sysPath;
    // Comes first, so that ioctl calls already fail with ENODEV when the program hears of the
    // removal.
    node->Unplug();
    if (umockdev_in_mock_environment()) umockdev_testbed_uevent(mImpl->testbed.get(), path.c_str(), "remove");
    umockdev_testbed_remove_device(mImpl->testbed.get(), path.c_str());
}

void InRiggedProcess(std::function<void()> const& body) {
    // The loader reads LD_PRELOAD when a program starts, so it must be set before the fresh
    // process is.
    Preload_t const preload;
    InFreshProcess(body);
}

}  // namespace test
