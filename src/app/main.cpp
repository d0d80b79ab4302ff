// Entry point used until the desktop host provides its own: the command line.

#include <iostream>
#include <string_view>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return calepa::runCommandLine(args, std::cout, std::cerr);
}
