#pragma once
// Test support for programs on two hosts: the test process's own network namespace with one end of a veth link, whose
// other end a second host (nSharePanelPeers::cSecondHost) takes into its namespace.
#include <string>

#include "platform/testing/private_network.h"

namespace nPanelSendTest {

// Moves the test process into a network namespace of its own with one end (`near`, given the address) of a new veth
// pair; the other end (`far`) waits there for the second host to take it. False when either cannot be made.
inline bool EnterNetworkWithLink(const std::string& near, const std::string& far, const std::string& addressWithPrefix) {
    return nPrivateNetwork::EnterPrivateNetwork() &&
           nPrivateNetwork::RunIp({"link", "add", near, "type", "veth", "peer", "name", far}) &&
           nPrivateNetwork::RunIp({"link", "set", far, "up"}) && nPrivateNetwork::ConfigureLink(near, addressWithPrefix);
}

} // namespace nPanelSendTest
