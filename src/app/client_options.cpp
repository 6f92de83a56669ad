/*
 * Turns the client's arguments into one action and its text. An update-mode command line is passed
 * over whole, and switches listed as extra are skipped by their prefix. Help or version returns
 * its text, and the first other argument is a usage error. FinishWithoutRunning then prints that
 * text and picks the exit status.
 */
#include "app/client_options.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "service/web_endpoints.h"
#include "startup/command_line.h"

namespace app {
namespace {

constexpr std::string_view kProgram = "vovuzozo";

std::string HelpText() {
  return std::string("用法：") + std::string(kProgram) +
         " [选项]\n"
         "公路货运信息客户端：登录后查看城市的实时货源车源信息、全国搜索、发布信息。\n"
         "\n"
         "选项：\n"
         "  -h, --help     显示本帮助并退出\n"
         "      --version  显示版本信息并退出\n"
         "\n"
         "环境变量：\n"
         "  VOVUZOZO_DEPLOYMENT=文件     部署设置（服务器地址、端口、密钥）\n"
         "  VOVUZOZO_SKIN_DIR=文件夹     程序自带的皮肤（默认：../share/vovuzozo/skin）\n"
         "  VOVUZOZO_NONINTERACTIVE=1    脚本运行：不显示窗口，在登录窗口之前结束\n"
         "\n"
         "数据文件夹：$XDG_DATA_HOME/VOVuzozo/（默认 ~/.local/share/VOVuzozo/）\n";
}

std::string UsageError(const std::string& message) {
  return std::string(kProgram) + "：" + message + "\n请用“" + std::string(kProgram) + " --help”查看用法。\n";
}

}  // namespace

ClientOptions ParseClientOptions(int argc, const char* const* argv,
                                 std::span<const std::string_view> extra_switches) {
  // The update worker starts its copy with the update switch and the installed path, which may
  // hold anything (spaces, leading dashes): the start-up reads that line, not this parser.
  if (startup::ParseCommandLine(startup::JoinArguments(argc, argv)).mode == startup::Mode::Update) return {};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A prefix match lets a switch that carries its value, such as "--test-crash=abort", through
    // whole.
    const auto is_extra = [&](std::string_view extra) { return arg.starts_with(extra); };
    if (std::any_of(extra_switches.begin(), extra_switches.end(), is_extra)) continue;
    // Arguments are read left to right and the first one that decides ends the loop: "--help
    // --bogus" gives help, while "--bogus --help" gives a usage error.
    if (arg == "-h" || arg == "--help") return {ClientAction::kHelp, HelpText()};
    if (arg == "--version") {
      return {ClientAction::kVersion, std::string(kProgram) + " " + service::kClientVersion + "\n"};
    }
    if (arg.starts_with('-'))
      return {ClientAction::kUsageError, UsageError("无法识别的选项“" + std::string(arg) + "”")};
    // A word without a dash is refused too, since the client takes no positional arguments.
    return {ClientAction::kUsageError, UsageError("多余的参数“" + std::string(arg) + "”")};
  }
  // No arguments, or only extra switches, leave the default kRun with empty text.
  return {};
}

int FinishWithoutRunning(const ClientOptions& options) {
  const bool error = options.action == ClientAction::kUsageError;
  std::fputs(options.text.c_str(), error ? stderr : stdout);
  return error ? kUsageErrorStatus : 0;
}

}  // namespace app
