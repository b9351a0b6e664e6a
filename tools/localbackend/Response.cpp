/*
 * Builds the fixed 502 answer as HTML, naming text/html because Response::Text would otherwise
 * label it plain text.
 */
#include "localbackend/Response.hpp"

namespace localbackend {

Response Response::BadGatewayPage() {
    return Response::Text(
        502,
        "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n"
        "<center><h1>502 Bad Gateway</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n",
        "text/html");
}

}  // namespace localbackend
