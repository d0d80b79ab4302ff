// Writes or checks the files generated from the host's table of views:
//   calepa_contract_views --write ROOT   rewrites them under the repository ROOT
//   calepa_contract_views --check ROOT   fails (exit 1) when a committed one differs

#include "host/contract_views.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() != 2 || (args[0] != "--write" && args[0] != "--check")) {
    std::cerr << "usage: calepa_contract_views --write|--check REPOSITORY\n";
    return 2;
  }
  const bool write = args[0] == "--write";
  const std::filesystem::path root(args[1]);
  const calepa::RouteTable routes = calepa::hostRoutes();
  const std::pair<const char*, std::string> files[] = {
      {calepa::kViewParamsTypesPath, calepa::viewParamsTypeScript(routes)},
      {calepa::kViewParamsDocsPath, calepa::viewParamsMarkdown(routes)},
  };
  int status = 0;
  for (const auto& [path, text] : files) {
    const std::filesystem::path file = root / path;
    if (write) {
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << text;
      std::cout << "wrote " << path << "\n";
    } else if (readText(file) != text) {
      std::cerr << path << " differs from the host's table of views: run "
                << "scripts/generate-contract and commit the result\n";
      status = 1;
    }
  }
  return status;
}
