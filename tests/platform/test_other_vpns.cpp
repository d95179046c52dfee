// Other VPN connections through a stand-in nmcli on PATH.

#include "platform/other_vpns.h"

#include "test_scoped_env.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(OtherVpns, ActiveVpnAndWireguardConnectionsByName) {
    QTemporaryDir bin;
    test::ScopedEnv env;
    env.set("PATH", bin.path());
    // `PATH` holds only the empty temporary folder, so no `nmcli` is found and the list is empty.
    EXPECT_EQ(otherVPNs(), QStringList()) << "no nmcli";

    // The stand-in records its arguments and prints $NMCLI_OUTPUT, then exits with $NMCLI_STATUS.
    QFile nmcli(bin.path() + "/nmcli");
    ASSERT_TRUE(nmcli.open(QIODevice::WriteOnly));
    nmcli.write(
        QStringLiteral(
            "#!/bin/sh\necho \"$*\" > '%1/args'\nprintf '%s' \"$NMCLI_OUTPUT\"\nexit ${NMCLI_STATUS:-0}\n")
            .arg(bin.path())
            .toUtf8());
    nmcli.close();
    nmcli.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Each case sets the script's output and exit status, and gives the names `otherVPNs` should
    // return. Only `vpn` and `wireguard` connections in state `activated` count. In "escaped
    // separators", `\:` and `\\` inside a name come back as `:` and `\`. Exit status 8 with no
    // output gives an empty list.
    const struct {
        const char *name;
        QString output;
        QString status;
        QStringList vpns;
    } cases[] = {
        {"mixed",
         "Wired connection 1:802-3-ethernet:activated\n"
         "Work VPN:vpn:activated\n"
         "wg0:wireguard:activated\n"
         "Starting:vpn:activating\n"
         "lo:loopback:activated\n",
         "0",
         {"Work VPN", "wg0"}},
        {"escaped separators", "Office\\: Berlin\\\\2:vpn:activated\n", "0", {"Office: Berlin\\2"}},
        {"none", "Wired connection 1:802-3-ethernet:activated\n", "0", {}},
        {"NetworkManager not running", "", "8", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        env.set("NMCLI_OUTPUT", c.output);
        env.set("NMCLI_STATUS", c.status);
        EXPECT_EQ(otherVPNs(), c.vpns);
    }
    QFile args(bin.path() + "/args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The script overwrites the file on every call, so this checks the arguments of the last call:
    // terse output, three fields, active connections only.
    EXPECT_EQ(args.readAll(), "-t -f NAME,TYPE,STATE connection show --active\n");
}

} // namespace
} // namespace tessaro
