#pragma once
// The demo's popup adverts: a few adverts in the document the client asks for after its login,
// an array of objects with "title" and "Content" (marked-up texts), "Width", "Height", "Delay"
// and "AutoClose".
#include <json/json.h>

namespace freightd {

Json::Value DemoAdverts();

}  // namespace freightd
