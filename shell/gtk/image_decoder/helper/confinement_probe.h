#pragma once
// The tests' way to see the helper's confinement from inside it
// (decoder_protocol.h): something confinement must refuse, tried.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shell::gtk::image_decoder {

struct Probe {
  std::string name;      // fork, unshare, socket, shared_memory, memfd, open
  std::string argument;  // open's path
};

// The probe `bytes` begin with, taken off them, or nothing when they begin otherwise.
std::optional<Probe> take_probe(std::vector<std::uint8_t>& bytes);

// Nothing when confinement made the probe fail; else why the helper refuses the
// image: the probe succeeded, or there is no such probe.
std::optional<std::string> let_through(const Probe& probe);

}  // namespace shell::gtk::image_decoder
