#pragma once

#include <string>
#include <string_view>
#include <vector>

// Trace scripts: a composition's history as lines of text, each line one
// step and, after "=>", the outcome it must have ("ok" when left out). Words
// are separated by blanks; "..." quotes a word, in which \0 is a NUL byte and
// a backslash takes the next character as it is. key=value words are
// options, lists are comma-separated ("-" is the empty list), token lists
// are "|"-separated. A line starting with "#" is a comment.
//
//   trace keys=K [layout= fuzzy= traditional=yes context=a,b limit=N
//         tokens=a,b identity= revision= generation= recall=]
//                                  starts a new trace (the owner stamp is
//                                  "n:writer", revision 0, unless given)
//   page P [keys= layout= fuzzy= traditional= context= identity= revision=
//         generation= recall= demand=N more=yes mode=N]
//                                  drafts a page; by default for the tail,
//                                  the trace's query, the context its
//                                  selections imply and the trace's stamp
//   row P native|raw|overlay TEXT [n= p= t=a|b s= path=西:xi,安:an
//         path_drift=ULPS]          adds a candidate; a path is bound to
//                                  the page's query, its score moved by
//                                  path_drift units in the last place
//   syllable P TEXT START END       adds a syllable entry
//   capture P => ok|Error           freezes the draft
//   publication U P ROW...          builds a publication of page P; a row is
//                                  Q:i (row i of page Q), whole:N:KEY:TEXT,
//                                  text:TEXT or pair:LABEL:TEXT
//   same Q:i R:j => yes|no          compares two native actions
//   publish U                       publishes U into the trace
//   syllables P I...                publishes syllables of page P
//   edit append|truncate|replace BEFORE AFTER
//   select U ROW CONSUMED [text=] => ID|Error
//   undo ID
//   lock P I BEFORE AFTER
//   prospective A [gesture=G] action=U:R|finish|raw=TEXT|plain=TEXT
//         literal=L [logical= range=START:END]
//                                  (logical defaults to the literal, the
//                                  range to all of it in UTF-16 units)
//   accept A [learn=no command=N identity= generation= recall= revision=]
//         => accepted|open|Error   (the stamp is the trace's, as changed)
//   expect [tail= sequence= next= locks=START-END:TYPED,... selections=N
//         publications=N operations=N accepted=yes|no]
//   evidence A [default=yes|no native=TEXT/ARCS/READING|none tokens=a|b
//         keys= typed= spans=KS-KE/TS-TE,... kind= gesture= selections=N
//         operations=N]

namespace ime::choice_event::testing {

// Runs a script and gives one message for every line whose outcome or
// state differs from what it says; an empty list when the script holds.
std::vector<std::string> run_trace_script(std::string_view script);

}  // namespace ime::choice_event::testing
