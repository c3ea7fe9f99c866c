"""tavrin's jieba-compatible modules against Debian's python3-jieba, by introspection: every public
function and class of jieba, jieba.posseg and jieba.analyse is in tavrin, tavrin.posseg and
tavrin.analyse, with the same parameter names, kinds and defaults (and, for a class, the same of
each public method), and sample calls give results of the same shape."""

import importlib
import inspect
import types

import pytest
import tavrin

jieba = pytest.importorskip("jieba")
jieba.setLogLevel(60)

MODULES = [("jieba", "tavrin"), ("jieba.posseg", "tavrin.posseg"), ("jieba.analyse", "tavrin.analyse")]


def modules(theirs, ours):
    """(jieba's module, tavrin's); tavrin's parts-of-speech and keyword modules come in
    separately, so their absence is an expected failure rather than an error here."""
    try:
        return importlib.import_module(theirs), importlib.import_module(ours)
    except ImportError as e:
        if ours == "tavrin":
            raise
        pytest.xfail(f"{ours} is not there: {e}")


def public_callables(module):
    """{name: object} of the module's public functions, methods and classes that jieba itself
    defines (not what it imports from the standard library)."""
    out = {}
    for name in dir(module):
        if name.startswith("_"):
            continue
        obj = getattr(module, name)
        if isinstance(obj, types.ModuleType) or not callable(obj):
            continue
        if (getattr(obj, "__module__", "") or "").split(".")[0] != "jieba":
            continue
        out[name] = obj
    return out


def comparable(default):
    """A default as compared: plain values themselves, anything else by its kind."""
    if default is inspect.Parameter.empty or isinstance(default, (type(None), bool, int, float, str, tuple)):
        return default
    return type(default).__name__


def parameters(obj):
    try:
        signature = inspect.signature(obj)
    except (TypeError, ValueError):
        return None
    return [(p.name, p.kind, comparable(p.default)) for p in signature.parameters.values()]


def surface(module):
    out = {}
    for name, obj in public_callables(module).items():
        out[name] = parameters(obj)
        if inspect.isclass(obj):
            for method, member in inspect.getmembers(obj, callable):
                if not method.startswith("_") or method == "__init__":
                    out[f"{name}.{method}"] = parameters(member)
    return out


@pytest.mark.parametrize("theirs, ours", MODULES)
def test_every_public_call_of_jieba_is_there_with_its_parameters(theirs, ours):
    theirs, ours = modules(theirs, ours)
    expected = surface(theirs)
    ours_callables = public_callables_any(ours)
    missing = sorted(n for n in expected if n.split(".")[0] not in ours_callables)
    assert not missing, f"{ours.__name__} lacks {missing}"
    for name, params in expected.items():
        top, _, method = name.partition(".")
        obj = ours_callables[top]
        if method:
            assert hasattr(obj, method), f"{ours.__name__}.{name} is missing"
            obj = getattr(obj, method)
        assert parameters(obj) == params, f"{ours.__name__}.{name}"


def public_callables_any(module):
    return {n: getattr(module, n) for n in dir(module) if callable(getattr(module, n))}


def shape(value):
    """What a result is made of: its kind and, for a sequence, the shape of its first item."""
    if isinstance(value, types.GeneratorType) or inspect.isgenerator(value):
        items = list(value)
        return ("generator", shape(items[0]) if items else None)
    if isinstance(value, list):
        return ("list", shape(value[0]) if value else None)
    if isinstance(value, tuple):
        return ("tuple",) + tuple(shape(v) for v in value)
    if isinstance(value, dict):
        key = next(iter(value), None)
        return ("dict", shape(key), shape(value[key]) if key is not None else None)
    if isinstance(value, (str, int, float, bool, type(None))):
        return type(value).__name__
    # An object of the package's own (posseg's pair): its class name and what it unpacks to.
    fields = tuple(shape(v) for v in value) if hasattr(value, "__iter__") else ()
    return (type(value).__name__,) + fields


TEXT = "我来到北京清华大学，他来到了网易杭研大厦。iPhone 6 好用"

# (module, call, positional arguments, keyword arguments)
SAMPLES = [
    ("", "cut", (TEXT,), {}),
    ("", "cut", (TEXT,), {"cut_all": True}),
    ("", "cut", (TEXT.encode("utf-8"),), {"HMM": False}),
    ("", "lcut", (TEXT,), {}),
    ("", "cut_for_search", (TEXT,), {}),
    ("", "lcut_for_search", (TEXT,), {"HMM": False}),
    ("", "tokenize", (TEXT,), {}),
    ("", "tokenize", (TEXT,), {"mode": "search", "HMM": False}),
    ("", "get_DAG", ("北京大学",), {}),
    ("", "get_FREQ", ("北京",), {}),
    ("", "get_FREQ", ("不是词的文字",), {}),
    ("", "suggest_freq", (("中", "将"),), {}),
    ("", "suggest_freq", ("台中",), {}),
    (".posseg", "cut", (TEXT,), {}),
    (".posseg", "lcut", (TEXT,), {"HMM": False}),
    (".analyse", "extract_tags", (TEXT,), {}),
    (".analyse", "extract_tags", (TEXT,), {"withWeight": True}),
    (".analyse", "textrank", (TEXT,), {"withWeight": True}),
]


@pytest.mark.parametrize("module, call, args, kwargs", SAMPLES)
def test_sample_calls_give_jiebas_shapes(module, call, args, kwargs):
    theirs, ours = modules("jieba" + module, "tavrin" + module)
    expected = shape(getattr(theirs, call)(*args, **kwargs))
    assert shape(getattr(ours, call)(*args, **kwargs)) == expected


def test_the_model_of_parts_of_speech_decodes_as_jiebas():
    """posseg.load_model gives jieba's tables and posseg.viterbi jieba's route over them."""
    import jieba.posseg as jpseg
    import tavrin.posseg as tpseg

    states, start_p, trans_p, emit_p = tpseg.load_model()
    assert start_p == jpseg.start_P
    assert trans_p == jpseg.trans_P
    assert states["一"] == tuple(jpseg.char_state_tab_P["一"])
    for text in ("曲哲涵说", "他来到了网易杭研大厦", "龠"):
        ours = tpseg.viterbi(text, states, start_p, trans_p, emit_p)
        theirs = jpseg.viterbi(text, jpseg.char_state_tab_P, jpseg.start_P, jpseg.trans_P,
                               jpseg.emit_P)
        assert ours == theirs, text
