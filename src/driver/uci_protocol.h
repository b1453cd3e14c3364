// The UCI protocol: the command table a UCI GUI drives, over the same engine
// as the xboard side (protocol.h). A session turns to it when its first input
// line is `uci`.
#pragma once

class Protocol;

Protocol& uci_protocol();
