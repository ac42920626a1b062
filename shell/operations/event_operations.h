#pragma once

#include "shell/bridge/events.h"
#include "shell/bridge/operation_table.h"

namespace shell {

// The operations "event.emit", "event.emit_to", "event.listen" and "event.unlisten".
void add_event_operations(OperationTable& table, EventHub& hub);

}  // namespace shell
