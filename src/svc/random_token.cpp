/*
 * Fills 24 bytes from getrandom, retrying after short reads and EINTR; any other failure aborts
 * the process.
 */
#include "random_token.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <sys/random.h>

namespace tessaro::svc {

std::string randomToken() {
    std::array<unsigned char, 24> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n > 0)
            filled += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            std::abort(); // without randomness there is no secret worth handing out
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char b : bytes) {
        // High nibble first: the byte 0xA7 becomes "a7".
        token += digits[b >> 4];
        token += digits[b & 0xF];
    }
    return token;
}

} // namespace tessaro::svc
