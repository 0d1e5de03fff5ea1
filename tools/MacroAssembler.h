#pragma once
// Assembles a way point's behaviour block (the command data of LevelZoneFiles' way points) from
// a readable text: direction entries, each with its choice table of weighted macros, each macro
// a list of commands. One statement a line; "#" starts a comment.
//
//   entry both            # forward, backward or both; "entry N" writes the code N itself
//   choice 30             # the weight in percent of the macro that follows
//     turn 4              # the commands, with their operands where they take one
//     wait 60
//     run on
//   choice 70
//     end
//
// Commands: reverse, pass, goto POINT, turn DIRECTION, wait TICKS, checkfor, checkfor2, post,
// way WAY, run on|off, lookleft, lookright, act ACTION, queue, patroldirection, patrolstart,
// end, stance, upright on|off, and "byte N" for a raw byte (codes the table does not name, or
// damaged data for tests).

#include <string>

namespace fixtures {

// The block's bytes in block; false with "line N: what" in error and block unchanged.
bool AssembleBehaviour(const std::string& text, std::string& block, std::string& error);
// The block's bytes; bad text throws std::invalid_argument with the error.
std::string AssembleBehaviour(const std::string& text);

}  // namespace fixtures
