"""The number and animator-transition forms every content module writes, so all files read alike."""


def r(value, digits=4):
    """A number rounded for the files (no -0, integers without a fraction)."""
    value = round(float(value), digits)
    if value == 0:
        return 0
    if value == int(value):
        return int(value)
    return value


def vec(*values):
    return [r(v) for v in values]


def cond(parameter, mode=None, threshold=None):
    """One condition of an animator transition."""
    c = {"parameter": parameter}
    if mode:
        c["mode"] = mode
    if threshold is not None:
        c["threshold"] = r(threshold)
    return c


def go(to, conditions=None, duration=0.15, exit_time=None):
    """An animator transition to the state `to`."""
    t = {"to": to}
    if conditions:
        t["conditions"] = conditions
    if exit_time is not None:
        t["exitTime"] = r(exit_time)
    t["duration"] = r(duration)
    return t
