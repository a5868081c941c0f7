#pragma once

// How every benchmark says whether a goal is met, in the words the summary
// of `make bench` counts: "met", "NOT met", or "not judged here" with why.
//
// A goal on how fast something is drawn depends on the graphics path. The
// path a user gets is the one the tool chooses on the machine, so a run on
// that path is judged whatever draws it, OpenGL drawn by the processor
// included. Only a path the caller forced in the environment, one the tool
// may not take here, is left unjudged where OpenGL is drawn by the processor:
// no figure of it tells what a machine with a GPU would show. Goals that do
// not depend on how fast anything is drawn (memory, a decoder's rate) are
// judged on every path.

#include <string>

namespace kbbench {

struct PathJudgement {
    bool judged = true;
    std::string why; // when not judged
};

inline PathJudgement& pathJudgement()
{
    static PathJudgement judgement;
    return judgement;
}

inline const char* metText(bool met)
{
    return met ? "met" : "NOT met";
}

// A goal that depends on how fast the run's graphics path draws.
inline std::string verdict(bool met)
{
    if (!pathJudgement().judged)
        return "not judged here: " + pathJudgement().why;
    return metText(met);
}

// A goal that holds on every graphics path.
inline std::string verdictOnEveryPath(bool met)
{
    return metText(met);
}

} // namespace kbbench
