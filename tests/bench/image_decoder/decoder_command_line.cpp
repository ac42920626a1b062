// Prints the command line the program runs its image decoder with, each
// argument ended by a NUL: `decoder_command_line bare|sandboxed`.

#include <cstdio>
#include <cstring>

#include "shell/gtk/image_decoder/decoder_command.h"

int main(int argc, char** argv) {
  namespace decoder = shell::gtk::image_decoder;
  if (argc != 2 || (std::strcmp(argv[1], "bare") != 0 && std::strcmp(argv[1], "sandboxed") != 0)) {
    std::fprintf(stderr, "usage: %s bare|sandboxed\n", argv[0]);
    return 2;
  }
  const auto helper = decoder::find_decoder();
  if (!helper) {
    std::fprintf(stderr, "%s\n", helper.error().message.c_str());
    return 1;
  }
  for (const auto& argument : decoder::decoder_command(*helper, std::strcmp(argv[1], "sandboxed") == 0)) {
    std::fwrite(argument.c_str(), 1, argument.size() + 1, stdout);
  }
  return 0;
}
