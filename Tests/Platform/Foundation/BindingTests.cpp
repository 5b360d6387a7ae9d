/*
 * Checks the link between a control and a model key path: a binding shows the model's value,
 * follows announced changes, and writes an edit back on commit after validation and conversion.
 * Item holds the values, Holder puts a changeable object in the middle of a path, and
 * SelectionProxy answers for several items at once, with markers where there is no single value.
 * Field plays the control. Its hooks keep its address, so each test declares the Field before the
 * binding and lets it live longer. A BindingSet keeps bindings by name and replaces them.
 */
#include "Platform/Foundation/Binding.h"

#include <gtest/gtest.h>

#include <memory>

using kit::Binding;
using kit::BindingOptions;
using kit::BindingSet;
using kit::Error;

namespace {

// An item and a selection proxy answering its keys, or a marker when it holds several items or none.
class Item : public kit::Observable {
public:
    QString name;
    int width = 10;
    // Counts every attempt to set the name, even to the value it already has, so a test can tell
    // one write from two.
    int nameSets = 0;

    QVariant valueForKey(const QString& key) const override {
        if (key == QLatin1String("name"))
            return name;
        if (key == QLatin1String("width"))
            return width;
        return {};
    }
    // The value is converted to the field's own type here, so the text "12" becomes the number 12.
    // An unknown key is refused with false and announces nothing.
    bool setValueForKey(const QString& key, const QVariant& value) override {
        if (key == QLatin1String("name")) {
            ++nameSets;
            setAndAnnounce(key, name, value.toString());
        } else if (key == QLatin1String("width")) {
            setAndAnnounce(key, width, value.toInt());
        } else {
            return false;
        }
        return true;
    }
    // Only a blank width is refused: "" and "  " fail, "12" passes. The value could be corrected
    // in place through the reference, but this one leaves it as it is.
    bool validateValueForKey(const QString& key, QVariant& value, Error* error) const override {
        if (key == QLatin1String("width") && value.toString().trimmed().isEmpty()) {
            Error::assign(error, Error::make(kit::FoundationErrorDomain, kit::ErrorCode::KeyValueValidation,
                                             "The width is missing."));
            return false;
        }
        return true;
    }
};

// A selection proxy like a controller's: it answers "selection" itself and applies edits to every selected item.
class SelectionProxy : public kit::Observable {
public:
    std::vector<std::shared_ptr<Item>> items;
    // The change is announced under "name" and not "items", since the answer for that key is what
    // observers see change with the selection.
    void select(std::vector<std::shared_ptr<Item>> newItems) {
        willChange("name");
        items = std::move(newItems);
        didChange("name");
    }
    QVariant valueForKey(const QString& key) const override {
        if (key != QLatin1String("name"))
            return {};
        // Must come first, because front() on an empty vector is undefined.
        if (items.empty())
            return kit::noSelectionMarker();
        // One differing name is enough for the marker: "a" and "b" give multiple values, while a
        // single item or equal names give the name itself.
        for (const auto& item : items) {
            if (item->name != items.front()->name)
                return kit::multipleValuesMarker();
        }
        return items.front()->name;
    }
    bool setValueForKey(const QString& key, const QVariant& value) override {
        if (key != QLatin1String("name"))
            return false;
        // One pair of announcements encloses the whole loop, so an observer of the proxy is told
        // once all items hold the new value and never reads a half-finished edit as multiple
        // values.
        willChange(key);
        for (const auto& item : items)
            item->setValueForKey(key, value);
        didChange(key);
        return true;
    }
};

// A control reduced to its state: what it shows, which is also what a commit reads back, and the
// placeholder used when there is no single value.
struct Field {
    QVariant shown;
    QString placeholder;
    int placeholderShows = 0;
    kit::BindableAttribute attribute(bool withPlaceholder = true) {
        kit::BindableAttribute a;
        // Showing a value clears the placeholder, and showing a placeholder clears the value, so
        // the two are never set together.
        a.setValue = [this](const QVariant& v) {
            shown = v;
            placeholder.clear();
        };
        // Without this hook the attribute cannot show placeholders, which is how the test of a
        // control lacking them sets itself up.
        if (withPlaceholder) {
            a.showPlaceholder = [this](const QString& text, kit::BindingMarker) {
                shown = QVariant();
                placeholder = text;
                ++placeholderShows;
            };
        }
        a.value = [this] { return shown; };
        return a;
    }
};

// The middle step of paths such as "selection.name". It does not own the item, and announcing a
// new selection is what makes a binding move to the new object.
class Holder : public kit::Observable {
public:
    Item* selection = nullptr;
    void setSelection(Item* item) { setAndAnnounce("selection", selection, item); }
    Observable* observableForKey(const QString& key) const override {
        return key == QLatin1String("selection") ? selection : nullptr;
    }
};

TEST(Binding, FieldFollowsTheModelThroughTheKeyPathAndCommitsOnce) {
    Holder holder;
    Item first, second;
    first.name = "one";
    second.name = "two";
    holder.setSelection(&first);
    Field field;
    Binding binding(field.attribute(), &holder, "selection.name");
    EXPECT_EQ(field.shown, QVariant("one"));

    first.setValueForKey("name", "uno");
    EXPECT_EQ(field.shown, QVariant("uno"));
    holder.setSelection(&second);
    EXPECT_EQ(field.shown, QVariant("two"));

    // Changing the field directly stands for typing: the model learns nothing until commit() reads
    // the field.
    field.shown = "deux";
    // Renaming the first item above went through the same setter and was counted, so the counters
    // start again from zero.
    first.nameSets = second.nameSets = 0;
    EXPECT_TRUE(binding.commit());
    EXPECT_EQ(second.name, "deux");
    // The commit causes a change announcement that comes back to the binding; the count shows that
    // this does not lead to a second write.
    EXPECT_EQ(second.nameSets, 1);
    EXPECT_EQ(first.nameSets, 0);
}

TEST(Binding, MarkersShowTheirPlaceholders) {
    auto a = std::make_shared<Item>();
    auto b = std::make_shared<Item>();
    a->name = "a";
    b->name = "b";
    SelectionProxy proxy;
    Field field;
    Binding binding(field.attribute(), &proxy, "name");
    // The proxy starts with no items, so the binding shows the default text for that marker as
    // soon as it is made.
    EXPECT_EQ(field.placeholder, "No Selection");

    proxy.select({a, b});
    EXPECT_EQ(field.placeholder, "Multiple Values");
    EXPECT_FALSE(field.shown.isValid());

    proxy.select({a});
    EXPECT_EQ(field.shown, QVariant("a"));
    EXPECT_TRUE(field.placeholder.isEmpty());
}

TEST(Binding, EmptyPlaceholderShowsAnEmptyFieldAndAnEditSetsEverySelectedObject) {
    auto a = std::make_shared<Item>();
    auto b = std::make_shared<Item>();
    a->name = "a";
    b->name = "b";
    SelectionProxy proxy;
    proxy.select({a, b});
    Field field;
    Binding binding(field.attribute(), &proxy, "name",
                    BindingOptions().setMultipleValuesPlaceholder("").setNoSelectionPlaceholder(""));
    // An empty placeholder looks just like a cleared field, so only the counter proves that the
    // placeholder hook was called.
    EXPECT_EQ(field.placeholderShows, 1);
    EXPECT_TRUE(field.placeholder.isEmpty());
    EXPECT_FALSE(field.shown.isValid());

    // commitValue() takes the value directly instead of reading the field. Both items then have
    // the name "x", so the proxy answers with a plain value and the field shows it.
    EXPECT_TRUE(binding.commitValue("x"));
    EXPECT_EQ(a->name, "x");
    EXPECT_EQ(b->name, "x");
    EXPECT_EQ(field.shown, QVariant("x"));
}

TEST(Binding, MarkerWithoutPlaceholderHookClearsTheControl) {
    SelectionProxy proxy;
    Field field;
    // A leftover value makes the clearing visible. With no items and no placeholder hook, the
    // control must be given an invalid value instead of keeping the old one.
    field.shown = "stale";
    Binding binding(field.attribute(false), &proxy, "name");
    EXPECT_FALSE(field.shown.isValid());
}

TEST(Binding, MarkersAreDistinctFromEveryValue) {
    // The small integers would match a marker stored as a bare enum number, and the invalid and
    // empty values one stored as "nothing".
    const QVariantList values{QVariant(), QVariant(0), QVariant(1), QVariant(""), QVariant(2), QVariant(3)};
    for (const QVariant& value : values)
        EXPECT_FALSE(kit::isBindingMarker(value)) << value.toString().toStdString();
    EXPECT_EQ(kit::bindingMarker(kit::multipleValuesMarker()), kit::BindingMarker::MultipleValues);
    EXPECT_EQ(kit::bindingMarker(kit::noSelectionMarker()), kit::BindingMarker::NoSelection);
    EXPECT_EQ(kit::bindingMarker(kit::notApplicableMarker()), kit::BindingMarker::NotApplicable);
    EXPECT_NE(kit::multipleValuesMarker(), kit::noSelectionMarker());
}

TEST(Binding, FailedValidationPresentsOneErrorAndChangesNothing) {
    Holder holder;
    Item item;
    holder.setSelection(&item);
    Field field;
    std::vector<Error> presented;
    BindingOptions options;
    options.validatesImmediately = true;
    // Collects every presented error, so the test can require exactly one and not just at least
    // one.
    options.presentError = [&](const Error& error) { presented.push_back(error); };
    Binding binding(field.attribute(), &holder, "selection.width", options);
    EXPECT_EQ(field.shown, QVariant(10));

    field.shown = "";
    Error error;
    // The refusal is reported twice over, to the presenting hook and through the out parameter.
    // The model keeps 10 and the field goes back to showing it.
    EXPECT_FALSE(binding.commit(&error));
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].code(), kit::ErrorCode::KeyValueValidation);
    EXPECT_EQ(error.code(), kit::ErrorCode::KeyValueValidation);
    EXPECT_EQ(item.width, 10);
    EXPECT_EQ(field.shown, QVariant(10));

    field.shown = "12";
    EXPECT_TRUE(binding.commit());
    EXPECT_EQ(item.width, 12);
}

TEST(Binding, TransformsConvertBothWays) {
    Holder holder;
    Item item;
    holder.setSelection(&item);
    Field field;
    BindingOptions options;
    // The model's 10 is shown as 20, and a committed 30 is stored as 15.
    options.transform = [](const QVariant& v) { return QVariant(v.toInt() * 2); };
    options.reverseTransform = [](const QVariant& v) { return QVariant(v.toInt() / 2); };
    Binding binding(field.attribute(), &holder, "selection.width", options);
    EXPECT_EQ(field.shown, QVariant(20));
    EXPECT_TRUE(binding.commitValue(30));
    EXPECT_EQ(item.width, 15);
}

TEST(Binding, ObservedObjectDyingSilencesTheBinding) {
    // Held by pointer so that it can be destroyed while the binding still exists.
    auto item = std::make_unique<Item>();
    Field field;
    Binding binding(field.attribute(), item.get(), "name");
    item.reset();
    EXPECT_EQ(binding.observedObject(), nullptr);
    EXPECT_FALSE(binding.commitValue("x"));
    // Nothing to compare here: the call only has to return without touching the destroyed object.
    binding.refresh();
}

TEST(BindingSet, BindReplacesAndUnbindOfAnUnboundNameDoesNothing) {
    Item item;
    item.name = "a";
    Field field, other;
    BindingSet bindings;
    bindings.unbind(kit::ValueBinding);
    bindings.bind(kit::ValueBinding, field.attribute(), &item, "name");
    EXPECT_TRUE(bindings.isBound(kit::ValueBinding));
    EXPECT_EQ(field.shown, QVariant("a"));

    // The same name again drops the first binding, so the later change to "b" reaches only the new
    // control and the old one keeps "a".
    bindings.bind(kit::ValueBinding, other.attribute(), &item, "name");
    item.setValueForKey("name", "b");
    EXPECT_EQ(field.shown, QVariant("a"));
    EXPECT_EQ(other.shown, QVariant("b"));

    bindings.unbind(kit::ValueBinding);
    // Repeated on purpose: unbinding a name that is no longer bound must do nothing, as in the
    // call before the first bind.
    bindings.unbind(kit::ValueBinding);
    item.setValueForKey("name", "c");
    EXPECT_EQ(other.shown, QVariant("b"));
    EXPECT_EQ(bindings.binding(kit::ValueBinding), nullptr);
}

} // namespace
