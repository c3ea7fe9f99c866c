"""jieba.posseg's model as Python tables, and its decoding: load_model() and viterbi(), for
callers that use them directly. tavrin's own tagging decodes in the C++ library with the same
model (the dictionary folder's pos_model.txt); these give the same tables and the same route."""

import os

MIN_FLOAT = -3.14e100
MIN_INF = float("-inf")


def _state(name):
    """("B", "nr") of "Bnr": a place in a word joined with a tag, as jieba writes states."""
    return (name[0], name[1:])


def load_model():
    """(char_state_tab, start_p, trans_p, emit_p) of the character model of parts of speech of the
    default dictionary, in jieba's shapes: the states each character may take, and the start,
    transition and emission log probabilities, states as ("B", "nr") tuples."""
    from ._speech import dictionary_of

    return model_of(dictionary_of(None).path)


def model_of(folder):
    """load_model() of the dictionary folder `folder`."""
    path = os.path.join(folder, "pos_model.txt")
    states, start_p, trans_p, emit_p, char_states = [], {}, {}, {}, {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "states":
                states = [_state(s) for s in fields[1].split()]
                for s in states:
                    trans_p[s] = {}
                    emit_p[s] = {}
            elif fields[0] == "start":
                start_p = {s: float(p) for s, p in zip(states, fields[1].split())}
            elif fields[0] == "trans":
                source = states[int(fields[1])]
                for pair in fields[2].split() if len(fields) > 2 else ():
                    to, p = pair.split("=")
                    trans_p[source][states[int(to)]] = float(p)
            elif len(fields) == 3:
                char = fields[0]
                char_states[char] = tuple(states[int(s)] for s in fields[1].split())
                for pair in fields[2].split():
                    s, p = pair.split("=")
                    emit_p[states[int(s)]][char] = float(p)
            else:
                raise ValueError(f"{path}: line {number} is not a line of the model")
    return char_states, start_p, trans_p, emit_p


def viterbi(obs, states, start_p, trans_p, emit_p):
    """(log probability, route) of the most probable states of the characters `obs`, as
    jieba.posseg.viterbi gives them: `states` maps a character to the states it may take."""
    V = [{}]
    mem_path = [{}]
    all_states = trans_p.keys()
    for y in states.get(obs[0], all_states):
        V[0][y] = start_p[y] + emit_p[y].get(obs[0], MIN_FLOAT)
        mem_path[0][y] = ""
    for t in range(1, len(obs)):
        V.append({})
        mem_path.append({})
        prev_states = [x for x in mem_path[t - 1].keys() if len(trans_p[x]) > 0]
        prev_expect_next = set(y for x in prev_states for y in trans_p[x].keys())
        obs_states = set(states.get(obs[t], all_states)) & prev_expect_next
        if not obs_states:
            obs_states = prev_expect_next if prev_expect_next else all_states
        for y in obs_states:
            prob, state = max((V[t - 1][y0] + trans_p[y0].get(y, MIN_INF) +
                               emit_p[y].get(obs[t], MIN_FLOAT), y0) for y0 in prev_states)
            V[t][y] = prob
            mem_path[t][y] = state
    prob, state = max((V[-1][y], y) for y in mem_path[-1].keys())
    route = [None] * len(obs)
    for i in range(len(obs) - 1, -1, -1):
        route[i] = state
        state = mem_path[i][state]
    return (prob, route)
