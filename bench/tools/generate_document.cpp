// Writes the large document of the benchmarks.
//
//   generate_document [--accounts N] [--years Y] [--per-month P] [--busiest-share F]
//                     [--seed S] [-o FILE]
//
// The defaults (8 accounts, 10 years, 830 operations a month) give about
// 100 000 operations, of which about 38 000 on the first current account
// ("Compte joint"): F of the everyday spending of current accounts (0.25 by
// default, 0 for an even spread) goes to it on top of its even share.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "document_generator.h"

int main(int argc, char** argv) {
  calepa::bench::GeneratorOptions options;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--accounts" && hasValue) {
      options.accounts = std::max(2, std::stoi(argv[++i]));
    } else if (arg == "--years" && hasValue) {
      options.years = std::max(1, std::stoi(argv[++i]));
    } else if (arg == "--per-month" && hasValue) {
      options.perMonth = std::max(1, std::stoi(argv[++i]));
    } else if (arg == "--busiest-share" && hasValue) {
      options.busiestShare = std::clamp(std::stod(argv[++i]), 0.0, 1.0);
    } else if (arg == "--seed" && hasValue) {
      options.seed = std::stoull(argv[++i]);
    } else if (arg == "-o" && hasValue) {
      output = argv[++i];
    } else {
      std::cerr << "usage: generate_document [--accounts N] [--years Y] [--per-month P] "
                   "[--busiest-share F] [--seed S] [-o FILE]\n";
      std::exit(2);
    }
  }
  const std::string text = calepa::bench::generateDocumentText(options);
  if (output.empty()) {
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    return std::cout ? 0 : 1;
  }
  std::ofstream file(output, std::ios::binary);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  return file ? 0 : 1;
}
