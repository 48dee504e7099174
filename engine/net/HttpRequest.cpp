/*
 * Looks up an answer header by a linear scan and returns a copy of its value.
 */
#include "engine/net/HttpRequest.h"

#include <strings.h>

namespace engine {

std::string HttpRequest::ResponseHeader(const std::string& name) const {
    for (const auto& [key, value] : headers_) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    }
    return {};
}

}  // namespace engine
