#pragma once
// How both benchmark programs talk to bridge.py: lines on stdout, and a line
// on stdin when the driver has measured what it was told of.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace bench {

inline std::string read_file(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Tells the driver the page reached `phase` and waits until it has measured
// the process tree. The page waits meanwhile for the answer to its call.
inline void mark(const std::string& phase) {
  std::cout << "mark " << phase << std::endl;
  std::string done;
  std::getline(std::cin, done);
}

// The page's timings as JSON text, on one line.
inline void report(const std::string& json) { std::cout << "report " << json << std::endl; }

}  // namespace bench
