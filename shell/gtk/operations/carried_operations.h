#pragma once
// Every operation this build carries, of shell/operations/ and of the backend.

#include <gtk/gtk.h>

#include "shell/bridge/events.h"
#include "shell/bridge/operation_table.h"
#include "shell/bridge/resource_table.h"
#include "shell/config.h"
#include "shell/gtk/image_decoder/helper_processes.h"

namespace shell::gtk {

// What the operations act on; each must outlive the table.
struct OperationTargets {
  const AppConfig& config;
  EventHub& events;
  ResourceTable& resources;
  ImageDecoder& images;
  GtkApplication* application;
};

void add_carried_operations(OperationTable& table, const OperationTargets& targets);

}  // namespace shell::gtk
