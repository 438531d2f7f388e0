#include "platform/device/command_table.h"

namespace device {

void registerModuleCommands(CommandTable&) {
}

} // namespace device
