#include "platform/device/command_table.h"

namespace device {

void registerAudioCommands(CommandTable&) {
}

} // namespace device
