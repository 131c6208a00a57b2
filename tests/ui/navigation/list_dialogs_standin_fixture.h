#pragma once
// A real main window whose services are the stand-in's fixtures, with speech recorded through the
// bridges' recording mode.
#include <fstream>
#include <sstream>
#include <string>

#include "app/frame_fixture.h"
#include "standin/standin_server.h"
#include "support/loopback_server.h"

class StandinFrameTest : public FrameTest {
protected:
    StandinFrameTest() { recordSpeech = true; }

    // Everything the bridges were asked to say so far, one call per line.
    std::string Spoken() const {
        std::ifstream in(speechRecord);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};
