// File permissions do not bind the super-user. AsOrdinaryUser runs a piece
// of a test as an unprivileged user (the effective ids of "nobody") when the
// tests run as root, and as the user itself otherwise, so that a check of a
// write-protected file means the same for everyone. Files and folders the
// piece must reach are handed to that user with HandOver.
#pragma once

#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace kvtest {

constexpr uid_t kNobody = 65534;

class AsOrdinaryUser {
public:
    AsOrdinaryUser() : root_(::geteuid() == 0) {
        if (root_ && (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0))
            ADD_FAILURE() << "could not act as an ordinary user";
    }
    ~AsOrdinaryUser() {
        if (root_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) ADD_FAILURE() << "could not become root again";
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    // Gives `path` to the user the piece runs as (nothing to do unless root).
    static void HandOver(const std::string& path) {
        if (::geteuid() == 0 && ::chown(path.c_str(), kNobody, kNobody) != 0)
            ADD_FAILURE() << "could not hand over " << path;
    }

private:
    bool root_;
};

}  // namespace kvtest
