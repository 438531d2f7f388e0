#include "platform/device/command_table.h"

namespace device {

void registerAppCommands(CommandTable&) {
}

} // namespace device
