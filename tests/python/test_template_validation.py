"""The checks of element finishing: tag-name case, reserved tags and their rules, attributes,
control-flow groups, fills and slots, client props and node metadata."""
import pytest

from nelvo_core._native import template_parser as tp

parse = tp.parse_template
TagRules = tp.TagRules


def error_of(source, **kwargs):
    with pytest.raises(SyntaxError) as info:
        parse(source, **kwargs)
    return info.value


def check(source, message, at=None, **kwargs):
    """`message` (None for an accepted template) begins the error's message; `at` is the text the error
    points at."""
    if message is None:
        parse(source, **kwargs)
        return
    error = error_of(source, **kwargs)
    assert f"= {message}" in str(error), str(error)
    if at is not None:
        d = error.diagnostic
        assert source[d.start_index:d.end_index] == at


CARD = "n-card"


def card_rules(**fields):
    return {CARD: TagRules(**fields)}


# ---- Tag-name case


@pytest.mark.parametrize("source, message, at", [
    ("<N-card></N-card>", "Nelvo component tag prefixes are lowercase. Write '<n-card>' instead of '<N-card>'.",
     "N-card"),
    ("<n-card></N-card>", "Nelvo component tag prefixes are lowercase. Write '</n-card>' instead of '</N-card>'.",
     "N-card"),
    ("<N-IF cond='a'></N-IF>", "Nelvo component tag prefixes are lowercase. Write '<n-IF>' instead of '<N-IF>'.",
     "N-IF"),
    ('<n-For each="x in xs"></n-For>', "Reserved Nelvo structural tags are lowercase. Write '<n-for>' instead of "
     "'<n-For>'.", "n-For"),
    ('<n-if cond="a"></n-IF>', "Reserved Nelvo structural tags are lowercase. Write '</n-if>' instead of '</n-IF>'.",
     "n-IF"),
    ("<n-Slot/>", "Reserved Nelvo structural tags are lowercase. Write '<n-slot>' instead of '<n-Slot>'.", "n-Slot"),
    ("<n-Card></n-Card>", None, None),
    ('<n-ELEMENT is="div"></n-ELEMENT>', None, None),
    ("<Nav></Nav>", None, None),
])
def test_tag_name_case(source, message, at):
    check(source, message, at)


# ---- Tag rules: built-in and the caller's


@pytest.mark.parametrize("source, message", [
    ('<n-if cond="a" x="1"></n-if>', "Tag '<n-if>' can only have the following attributes: 'cond'. Found invalid "
     "attributes: x."),
    ('<n-if cond="a"></n-if><n-else x y></n-else>', "Tag '<n-else>' can only have the following attributes: ''. "
     "Found invalid attributes: x, y."),
    ('<n-raw x="1">a</n-raw>', "Tag '<n-raw>' can only have the following attributes: ''. Found invalid "
     "attributes: x."),
    ("<n-if></n-if>", "Tag '<n-if>' must have a 'cond' attribute."),
    ("<n-component></n-component>", "Tag '<n-component>' must have one of the following attributes: 'is', 'n-is', "
     "'n-bind'."),
    ("<n-element></n-element>", "Tag '<n-element>' must have one of the following attributes: 'is', 'n-is', "
     "'n-bind'."),
    ('<n-card><n-fill name="a" n-name="b"></n-fill></n-card>', "Tag '<n-fill>' must have only one of the "
     "attributes: name, n-name, but found multiple: name, n-name."),
    ('<n-card><n-fill data="d"></n-fill></n-card>', "Tag '<n-fill>' must have one of the following attributes: "
     "'name', 'n-name', 'n-bind'."),
    ('<n-card><n-fill name="a" data="d" data="e"></n-fill></n-card>', "Tag '<n-fill>' must have only one of the "
     "attributes: data, but found multiple: data, data."),
    ('<n-element IS="div"></n-element>', None),
    ('<n-element n-IS="tag"></n-element>', None),
    ('<n-element N-IS="tag"></n-element>', "Tag '<n-element>' must have one of the following attributes: 'is', "
     "'n-is', 'n-bind'."),
    ('<n-component IS="x"></n-component>', "Tag '<n-component>' must have one of the following attributes: 'is', "
     "'n-is', 'n-bind'."),
    ('<n-component n-bind="attrs"></n-component>', None),
    ('<n-card><n-fill n-bind="f"></n-fill></n-card>', None),
    ('<n-card><n-fill n-bind="f" #n-key="k"></n-fill></n-card>', "'#n-key' is not supported on '<n-fill>'"),
    ('<n-slot anything="1" at-all></n-slot>', None),
])
def test_builtin_tag_rules(source, message):
    check(source, message)


def test_tag_rule_errors_are_placed_at_the_start_tag():
    check('<p>\n<n-if cond="a" x="1">b</n-if></p>', "Tag '<n-if>' can only have the following attributes: 'cond'. "
          "Found invalid attributes: x.", '<n-if cond="a" x="1">')


@pytest.mark.parametrize("source, rules, message", [
    ("<my-tag n-bind='attrs'></my-tag>", {"my-tag": TagRules(required_attrs=[["id", "n-id"]])}, None),
    ("<my-tag></my-tag>", {"my-tag": TagRules(required_attrs=[["id", "n-id"]])},
     "Tag '<my-tag>' must have one of the following attributes: 'id', 'n-id'."),
    ("<my-tag></my-tag>", {"my-tag": TagRules(required_attrs=[[]])},
     "Tag '<my-tag>' must have one of the following attributes: ''."),
    ("<My-Tag></My-Tag>", {"my-tag": TagRules(required_attrs=[["id"]])}, "Tag '<My-Tag>' must have a 'id' attribute."),
    ("<My-Tag></My-Tag>", {"My-Tag": TagRules(required_attrs=[["id"]])}, None),
    ("<n-if cond='a'></n-if>", {"n-if": TagRules(required_attrs=[["other"]])}, None),
    ("<my-tag id='a' title='b'></my-tag>", {"my-tag": TagRules(allowed_attrs=[["id"], ["class"]])},
     "Tag '<my-tag>' can only have the following attributes: 'id', 'class'. Found invalid attributes: title."),
    ("<my-tag @click='f' x-on:key='g'></my-tag>", {"my-tag": TagRules(allowed_attrs=[["id"]])},
     "Tag '<my-tag>' can only have the following attributes: 'id'. Found invalid attributes: @click, x-on:key."),
    # Event bindings, the spread, client props and metadata are not governed on a component.
    ("<n-card @click='f' n-x-on:key='g' n-bind='b' $n-props='p' #n-key='k' x='1'></n-card>",
     card_rules(allowed_attrs=[["x"]]), None),
    ("<n-card n-x='1' x='2'></n-card>", card_rules(allowed_attrs=[["x", "n-x"]]),
     "Tag '<n-card>' must have only one of the attributes: x, n-x, but found multiple: n-x, x."),
])
def test_user_tag_rules(source, rules, message):
    check(source, message, user_rules=rules)


# ---- Attribute names: duplicates, logical names, control-flow groups


@pytest.mark.parametrize("source, message, at", [
    ('<div class="a" n-class="b"></div>', None, None),
    ('<div style="a" N-STYLE="b"></div>', None, None),
    ('<div style="a" N-STYLE="b" n-style="c"></div>', "Duplicate attribute 'n-style' found.", 'n-style="c"'),
    ('<div title="a" n-title="b"></div>', "Attributes 'title' and 'n-title' provide the same logical attribute "
     "'title'. Choose one explicit spelling; use 'n-bind' for values supplied dynamically.", 'n-title="b"'),
    ('<div Title="a" n-TITLE="b"></div>', "Attributes 'Title' and 'n-TITLE' provide the same logical attribute "
     "'title'.", None),
    ('<n-card class="a" n-class="b"></n-card>', "Attributes 'class' and 'n-class' provide the same logical "
     "attribute 'class'.", None),
    ('<div ID="a" id="b"></div>', "Duplicate attribute 'id' found. Each attribute name can only appear once "
     "(except 'n-bind').", 'id="b"'),
    ('<n-MyComp ID="a" id="b"></n-MyComp>', None, None),
    ('<n-card title="a" title="b"></n-card>', "Duplicate attribute 'title' found.", None),
    ('<div n-bind="a" n-bind="b"></div>', None, None),
    ('<n-card @click="a" n-@click="b"></n-card>', None, None),
    ('<n-card $n-props="a" n-$n-props="b"></n-card>', None, None),
    ('<div @click="a" n-@click="b"></div>', "Attributes '@click' and 'n-@click' provide the same logical attribute "
     "'@click'.", None),
    ('<div #n-key="a" n-#n-key="b"></div>', None, None),
    ('<div n-if="a" n-else></div>', "Cannot have both 'n-if' and 'n-else' attributes on the same tag. Only one "
     "control flow attribute from the group [n-if, n-elif, n-else] is allowed.", "n-else"),
    ('<li n-for="x in xs" n-empty></li>', "Cannot have both 'n-for' and 'n-empty' attributes on the same tag. Only "
     "one control flow attribute from the group [n-for, n-empty] is allowed.", "n-empty"),
    ('<li n-for="x in xs" n-if="y"></li>', None, None),
    ('<li n-if="a" n-empty></li>', "Cannot have 'n-if' together with 'n-empty'. 'n-if' has higher priority and will "
     "wrap the content before 'n-empty'.", "n-empty"),
    ('<li n-empty n-if="a"></li>', "Cannot have 'n-if' together with 'n-empty'.", "n-empty"),
])
def test_attribute_names(source, message, at):
    check(source, message, at)


# ---- Attribute values


@pytest.mark.parametrize("source, message", [
    ('<n-element is=" "></n-element>', "Tag '<n-element>' static 'is' must have a non-empty value."),
    ('<n-element IS></n-element>', "Tag '<n-element>' static 'is' must have a non-empty value."),
    ('<n-component is="" n-bind="b"></n-component>', "Tag '<n-component>' static 'is' must have a non-empty value."),
    ('<n-slot name=""></n-slot>', "Tag '<n-slot>' static 'name' must have a non-empty value."),
    ("<n-slot name/>", "Tag '<n-slot>' static 'name' must have a non-empty value."),
    ('<n-card><n-fill name="  "></n-fill></n-card>', "Tag '<n-fill>' static 'name' must have a non-empty value."),
    ('<div n-bind="<>x</>"></div>', "'n-bind' must be an expression that resolves to a mapping; template values are "
     "not allowed."),
    ('<n-slot n-name="<>x</>"></n-slot>', "'n-name' on '<n-slot>' must be an expression; template values are not "
     "allowed."),
    ('<n-slot n-required="<b/>"></n-slot>', "'n-required' on '<n-slot>' must be an expression; template values are "
     "not allowed."),
    ('<n-card><n-fill n-name="<>x</>"></n-fill></n-card>', "'n-name' on '<n-fill>' must be an expression; template "
     "values are not allowed."),
    ('<n-element n-Is="<>x</>"></n-element>', "'n-Is' on '<n-element>' must be an expression; template values are "
     "not allowed."),
    ('<n-card n-name="<>x</>" n-is="<>y</>"></n-card>', None),
    ('<div n-title=""></div>', "Dynamic attribute 'n-title' must have a non-empty value. Write 'title' for a static "
     "boolean attribute, or give it an expression: n-title=\"...\"."),
    ("<div n-hidden></div>", "Dynamic attribute 'n-hidden' must have a non-empty value. Write 'hidden' for a static "
     "boolean attribute, or give it an expression: n-hidden=\"...\"."),
    ("<div n-bind></div>", "'n-bind' attribute must have a non-empty value."),
    ('<div n-if=" "></div>', "'n-if' attribute must have a non-empty value."),
    ('<n-card n-$n-props=""></n-card>', "Dynamic attribute 'n-$n-props' must have a non-empty value. Write "
     "'$n-props' for a static boolean attribute, or give it an expression: n-$n-props=\"...\"."),
    ('<div n-title="<>x</>" hidden></div>', None),
])
def test_attribute_values(source, message):
    check(source, message)


# ---- Client props directive and node metadata


@pytest.mark.parametrize("source, message, at", [
    ('<n-Card $N-PROPS="{ a: 1 }"></n-Card>', "Nelvo client directive names are lowercase. Write '$n-props' or "
     "'n-$n-props' instead of '$N-PROPS'.", '$N-PROPS="{ a: 1 }"'),
    ('<n-Card N-$n-props="x"></n-Card>', "Nelvo client directive names are lowercase. Write '$n-props' or "
     "'n-$n-props' instead of 'N-$n-props'.", None),
    ("<n-Card $n-props></n-Card>", "'$n-props' must have a non-empty client expression value, e.g. "
     "$n-props=\"{ theme: currentTheme }\".", "$n-props"),
    ("<n-Card $n-props='  '></n-Card>", "'$n-props' must have a non-empty client expression value, e.g. "
     "$n-props=\"{ theme: currentTheme }\".", None),
    ('<div\n  $n-props="{ a: 1 }"></div>', "'$n-props' is not supported on '<div>' (line 2, column 3). It is a "
     "client props directive and belongs on a Nelvo component tag, including '<n-component>'.",
     '$n-props="{ a: 1 }"'),
    ('<n-element is="div" $n-props="{ a: 1 }"></n-element>', "'$n-props' is not supported on '<n-element>' (line 1, "
     "column 21).", None),
    ('<p n-$n-props="x"></p>', "'n-$n-props' is not supported on '<p>' (line 1, column 4). It is a client props "
     "directive and belongs on a Nelvo component tag, including '<n-component>'.", None),
    ('<n-component is="x" $n-props="{ a: 1 }"></n-component>', None, None),
    ('<li #n-key="item.id"></li>', None, None),
    ("<n-Card #n-ignore></n-Card>", None, None),
    ('<n-element is="div" #n-ignore></n-element>', None, None),
    ('<n-if cond="x" #n-key="k"></n-if>', "'#n-key' is not supported on '<n-if>' (line 1, column 16). It belongs on "
     "a plain HTML element (the morph pairing key) or on a component tag (the key of the child instance).",
     '#n-key="k"'),
    ("<n-raw #n-ignore>x</n-raw>", "'#n-ignore' is not supported on '<n-raw>' (line 1, column 8). It belongs on a "
     "plain HTML element (the ignored subtree) or on a component tag (the ignored component range).", None),
    ("<n-slot #n-ignore/>", "'#n-ignore' is not supported on '<n-slot>' (line 1, column 9).", None),
])
def test_client_props_and_node_metadata(source, message, at):
    check(source, message, at)


def test_checks_run_in_their_order():
    # Case, then fill placement, then client props, then tag rules, then metadata, then names.
    check('<n-If cond="a" x="1"></n-If>', "Reserved Nelvo structural tags are lowercase. Write '<n-if>' instead of "
          "'<n-If>'.")
    check('<div><n-fill x="1"></n-fill></div>', "Tag '<n-fill>' cannot be inside '<div>'. It must be inside a "
          "component tag (e.g., '<n-component>' or '<n-MyComp>').")
    check('<n-if cond="a" $n-props="p" x="1"></n-if>', "'$n-props' is not supported on '<n-if>' (line 1, column "
          "16). It is a client props directive and belongs on a Nelvo component tag, including '<n-component>'.")
    check('<n-if cond="a" #n-key="k" x="1"></n-if>', "Tag '<n-if>' can only have the following attributes: 'cond'. "
          "Found invalid attributes: x.")
    check('<div #n-key="k" #n-key="j"></div>', "Duplicate attribute '#n-key' found. Each attribute name can only "
          "appear once (except 'n-bind').")


# ---- Control-flow groups


@pytest.mark.parametrize("source, message, at", [
    ('<div n-if="a"></div> \n <div n-else></div>', None, None),
    ('<div n-if="a"></div>{# note #}<div n-else></div>', None, None),
    ('<n-if cond="a"></n-if><n-elif cond="b"></n-elif><n-else></n-else>', None, None),
    ('<div n-if="a"></div><n-elif cond="b"></n-elif><p n-else></p>', None, None),
    ('<n-for each="x in xs"></n-for><n-empty></n-empty>', None, None),
    ('<li n-for="x in xs"></li><li n-empty></li>', None, None),
    ('<template n-if="a"></template><template n-else></template>', None, None),
    ('<div n-if="a"></div>{{ x }}<div n-else></div>', "Tag '<n-else>' must follow one of: <n-if>, <n-elif>. Found "
     "other content in between.", "<div n-else>"),
    ('<div n-if="a"></div><!-- c --><div n-else></div>', "Tag '<n-else>' must follow one of: <n-if>, <n-elif>. "
     "Found other content in between.", None),
    ('<div n-if="a"></div>text<n-elif cond="b"></n-elif>', "Tag '<n-elif>' must follow one of: <n-if>, <n-elif>. "
     "Found other content in between.", None),
    ("<div n-else></div>", "Tag '<n-else>' must follow one of: <n-if>, <n-elif>. No previous tag found.", None),
    ("<p>\n  <n-empty></n-empty></p>", "Tag '<n-empty>' must follow one of: <n-for>. No previous tag found.",
     "<n-empty>"),
    ('<div></div><n-else></n-else>', "Tag '<n-else>' must follow one of: <n-if>, <n-elif>. Found '<div>' instead.",
     None),
    ('<n-if cond="a"></n-if><n-empty/>', "Tag '<n-empty>' must follow one of: <n-for>. Found '<n-if>' instead.", None),
    ('<li n-for="x in xs"></li><n-else/>', "Tag '<n-else>' must follow one of: <n-if>, <n-elif>. Found '<n-for>' "
     "instead.", None),
    ('<li n-for="x in xs" n-if="c"></li><n-else/>', None, None),
    ('<n-if cond="a"><n-else></n-else></n-if>', "Tag '<n-else>' must follow one of: <n-if>, <n-elif>. No previous "
     "tag found.", None),
])
def test_continuation(source, message, at):
    check(source, message, at)


# ---- Fills and slots


@pytest.mark.parametrize("source, message, at", [
    ('<n-card><n-fill name="a"></n-fill></n-card>', None, None),
    ('<n-element is="div"><n-fill name="default"></n-fill></n-element>', None, None),
    ('<n-card><n-if cond="c"><n-fill name="a"></n-fill></n-if></n-card>', None, None),
    ('<n-card><n-for each="x in xs"><n-if cond="x"><n-fill n-name="x"></n-fill></n-if></n-for></n-card>', None,
     None),
    ('<div><n-fill name="a"></n-fill></div>', "Tag '<n-fill>' cannot be inside '<div>'. It must be inside a "
     "component tag (e.g., '<n-component>' or '<n-MyComp>').", '<n-fill name="a">'),
    ('<n-card><n-slot><n-fill name="a"></n-fill></n-slot></n-card>', "Tag '<n-fill>' cannot be inside '<n-slot>'.",
     None),
    ('<n-if cond="c"><n-fill name="a"></n-fill></n-if>', "Tag '<n-fill>' must be inside a component tag (e.g., "
     "'<n-component>' or '<n-MyComp>').", None),
    ('<n-fill name="a"/>', "Tag '<n-fill>' must be inside a component tag (e.g., '<n-component>' or '<n-MyComp>').",
     None),
    ('<n-card><n-fill name="a"></n-fill><p>x</p></n-card>', "Tag '<p>' cannot follow '<n-fill>' here. '<n-fill>' "
     "(and control flow) tags must be grouped together, not mixed with other tags.", "<p>"),
    ('<n-card><p>x</p>\n<n-fill name="a"></n-fill></n-card>', "Tag '<n-fill>' cannot follow '<p>' here. "
     "'<n-fill>' (and control flow) tags must be grouped together, not mixed with other tags.", '<n-fill name="a">'),
    ('<n-card><n-fill name="a"></n-fill><n-if cond="c"><p>x</p></n-if></n-card>', "Control flow tag '<n-if>' is a "
     "sibling of '<n-fill>' but contains non-fill content. When mixed with '<n-fill>' tags, control flow tags must "
     "contain only '<n-fill>' or other control flow tags.", '<n-if cond="c">'),
    ('<n-card><n-if cond="c">x</n-if><n-fill name="a"></n-fill></n-card>', "Control flow tag '<n-if>' is a sibling "
     "of '<n-fill>' but contains non-fill content.", '<n-if cond="c">'),
    ('<n-card><n-fill name="a"></n-fill> <n-if cond="c"> <n-fill name="b"></n-fill></n-if><n-else/></n-card>', None,
     None),
    ('<n-card><n-fill name="a"></n-fill>Hi</n-card>', "Text cannot appear next to '<n-fill>' tags. When a component "
     "body contains '<n-fill>' tags, all other content must be inside the fills (whitespace-only text is allowed "
     "for formatting).", "Hi"),
    ('<n-card><n-fill name="a"></n-fill>{{ x }}</n-card>', "Expression cannot appear next to '<n-fill>' tags. When a "
     "component body contains '<n-fill>' tags, all other content must be inside the fills.", "{{ x }}"),
    ('<n-card><n-if cond="c"><n-fill name="a"></n-fill></n-if><n-if cond="d"><div></div></n-if></n-card>',
     "Tag '<div>' cannot appear next to '<n-fill>' tags. When a component body contains '<n-fill>' tags, all other "
     "content must be inside the fills.", "<div>"),
    ('<n-card><n-fill name="a"></n-fill>\n<n-fill name="a"></n-fill></n-card>', "Duplicate <n-fill> with name='a' "
     "found. Each fill name can only appear once.", '<n-fill name="a">'),
    ('<n-card><n-fill name="a"></n-fill><n-if cond="c"><n-fill name="a"></n-fill></n-if></n-card>', None, None),
])
def test_fill_placement_and_grouping(source, message, at):
    check(source, message, at)


def test_duplicate_fill_is_reported_at_the_second():
    source = '<n-card><n-fill name="a"></n-fill><n-fill name="a"></n-fill></n-card>'
    assert error_of(source).diagnostic.start_index == source.rindex("<n-fill")


@pytest.mark.parametrize("source, rules, message", [
    ("<n-card>Hello</n-card>", dict(allowed_slots=["header"]),
     "Tag '<n-card>' does not allow a 'default' slot, but body content was provided."),
    ("<n-card> \n </n-card>", dict(allowed_slots=["header"]), None),
    ("<n-card> \n </n-card>", dict(required_slots=["default"]),
     "Tag '<n-card>' requires 1 slot(s), but only 0 <n-fill> tag(s) were provided."),
    ("<n-card/>", dict(required_slots=["default"]),
     "Tag '<n-card>' requires 1 slot(s), but only 0 <n-fill> tag(s) were provided."),
    ("<n-card>Hello</n-card>", dict(required_slots=["default"]), None),
    ("<n-card>Hello</n-card>", dict(required_slots=["footer"]), "Tag '<n-card>' must have a slot named 'footer'."),
    ("<n-card>Hello</n-card>", dict(required_slots=["a", "b"]),
     "Tag '<n-card>' requires 2 slot(s), but only 1 <n-fill> tag(s) were provided."),
    ('<n-card><n-fill name="b"></n-fill></n-card>', dict(allowed_slots=["a"]),
     "Tag '<n-card>' does not allow a slot named 'b'."),
    ('<n-card><n-fill name="a"></n-fill><n-fill n-name="s"></n-fill></n-card>', dict(allowed_slots=["a", "b"]), None),
    ('<n-card><n-fill name="a"></n-fill><n-fill n-name="s"></n-fill><n-fill n-bind="t"></n-fill></n-card>',
     dict(allowed_slots=["a", "b"]), "Tag '<n-card>' allows 2 slot(s), but 1 are statically filled and there are 2 "
     "additional dynamic fill(s) outside control flow. The dynamic fill(s) will either duplicate an existing slot or "
     "use a non-allowed name."),
    ('<n-card><n-fill n-name="s"></n-fill><n-if cond="c"><n-fill n-name="t"></n-fill></n-if></n-card>',
     dict(allowed_slots=["a"]), None),
    ('<n-card><n-for each="s in slots"><n-fill n-name="s"></n-fill></n-for></n-card>',
     dict(required_slots=["a", "b"]), None),
    ('<n-card><n-fill n-name="s"></n-fill></n-card>', dict(required_slots=["a", "b"]),
     "Tag '<n-card>' requires 2 slot(s), but only 1 <n-fill> tag(s) were provided."),
    ('<n-card><n-fill name="x"></n-fill><n-fill n-name="s"></n-fill></n-card>', dict(required_slots=["a", "b"]),
     None),
    ('<n-card><n-fill name="a"></n-fill><n-fill name="c"></n-fill></n-card>', dict(required_slots=["a", "b"]),
     "Tag '<n-card>' must have a slot named 'b'."),
    ('<n-card><n-fill name="a" n-bind="f"></n-fill></n-card>', dict(required_slots=["a", "b"]),
     "Tag '<n-card>' requires 2 slot(s), but only 1 <n-fill> tag(s) were provided."),
    ('<n-card><n-fill n-bind="f" name="a"></n-fill><n-fill name="a"></n-fill></n-card>', {},
     "Duplicate <n-fill> with name='a' found. Each fill name can only appear once."),
    ('<n-card><n-fill name="a" n-bind="f"></n-fill><n-fill name="a"></n-fill></n-card>', {}, None),
])
def test_slot_rules(source, rules, message):
    check(source, message, user_rules=card_rules(**rules))


FIELDS = {"row": ["id", "name"], "empty": []}


@pytest.mark.parametrize("fill, message", [
    ('<n-fill name="row" data="{ id, email }">', "Slot 'row' on tag '<n-card>' does not expose a slot-data field "
     "named 'email'. Available fields: id, name."),
    ('<n-fill name="row" data="{ id, name as label, **rest }">', None),
    ('<n-fill name="empty" data="{ id }">', "Slot 'empty' on tag '<n-card>' does not expose a slot-data field named "
     "'id'. This slot's declared data shape has no fields."),
    ('<n-fill name="other" data="{ anything }">', None),
    ('<n-fill name="row" data="row_data">', None),
    ('<n-fill name="row" data="{ email }" n-bind="extra">', None),
])
def test_slot_data_fields(fill, message):
    source = f"<n-card>{fill}</n-fill></n-card>"
    check(source, message, "email" if message and "email" in message else None,
          user_rules=card_rules(slot_data_fields=FIELDS))


@pytest.mark.parametrize("tag, key, applies", [
    ("n-Card", "n-card", True),
    ("n-Card", "n-Card", False),
    ("n-component is='x'", "n-component", False),
    ("my-card", "my-card", False),
    ("n-if cond='c'", "n-if", False),
])
def test_which_rules_govern_slots(tag, key, applies):
    name = tag.split()[0]
    source = f"<{tag}>Hello</{name}>"
    rules = {key: TagRules(allowed_slots=[])}
    if applies:
        check(source, f"Tag '<{name}>' does not allow a 'default' slot, but body content was provided.",
              user_rules=rules)
    else:
        parse(source, user_rules=rules)


def test_contains_fills():
    template = parse('<n-card><n-if cond="c"><n-fill name="a"></n-fill></n-if></n-card><n-card>x</n-card>'
                     '<div><p></p></div>')
    assert [e._0.contains_fills for e in template.elements] == [True, False, False]


def test_many_attributes_on_one_tag():
    names = " ".join(f"data-a{i}" for i in range(40))
    parse(f"<div {names}></div>")
    check(f"<div {names} DATA-A33></div>", "Duplicate attribute 'DATA-A33' found.", "DATA-A33")
    check(f"<div {names} n-data-a35='x'></div>", "Attributes 'data-a35' and 'n-data-a35' provide the same logical "
          "attribute 'data-a35'.", "n-data-a35='x'")
    wide = " ".join(f"a{i}" for i in range(100_000))
    assert len(parse(f"<div {wide}></div>").elements[0]._0.start_tag.attrs) == 100_000
