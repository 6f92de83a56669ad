#pragma once
// The pages of the client's web advert panels: the two panels above the feed ("left", "right")
// and the column beside it ("side"). The operator's page for a place is the file
// "webad_<place>.html" of the data folder; without it the demo's text advert when the service runs
// with demo adverts, else an empty page, so that a panel never shows the engine's error page.
#include <filesystem>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace freightd {

inline constexpr char kWebAdvertPath[] = "/webad.aspx";

// The demo page of a place; nullopt for a place the panels do not have.
std::optional<std::string> DemoWebAdvertPage(const std::string& place);

// Serves kWebAdvertPath?pos=<place>; an unknown place is answered 404.
void ServeWebAdverts(httplib::Server& server, const std::filesystem::path& data_dir, bool demo_adverts);

}  // namespace freightd
