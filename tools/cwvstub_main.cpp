#include <iostream>
#include <string>
#include <vector>

#include "base/program_folder.h"
#include "base/utf.h"
#include "tools/stub_tool.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(base::Narrow(argv[i]));
#else
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
#endif
  return tools::RunStubTool(args, base::ProgramFolder(), std::cout, std::cerr);
}
